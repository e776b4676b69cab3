#include "terminal/screen_keys.hpp"

#include "terminal/keyboard.hpp"
#include "terminal/screen.hpp"

namespace {

// The next byte of a sequence, when it follows within the wait; -1 otherwise.
// An ESC is left unread: it begins a key of its own (Esc, then an arrow
// typed at once), and this sequence ends before it.
int byte_within_wait() {
  if (read_ahead_size() == 0 && !fill_keys(true, kEscapeWaitMs)) return -1;
  return peek_read_ahead() == 27 ? -1 : take_read_ahead();
}

Keystroke kind(KeystrokeKind k) { return {k, 0}; }

// The final byte shared by ESC [ x and ESC O x: the arrows, Home and End.
Keystroke by_final(int b) {
  switch (b) {
    case 'A':
      return kind(KeystrokeKind::up);
    case 'B':
      return kind(KeystrokeKind::down);
    case 'C':
      return kind(KeystrokeKind::right);
    case 'D':
      return kind(KeystrokeKind::left);
    case 'H':
      return kind(KeystrokeKind::home);
    case 'F':
      return kind(KeystrokeKind::end);
    default:
      return kind(KeystrokeKind::other);
  }
}

// ESC [ n ~: the keys of the editing pad, by n.
Keystroke by_number(int n) {
  switch (n) {
    case 1:
    case 7:
      return kind(KeystrokeKind::home);
    case 3:
      return kind(KeystrokeKind::erase);  // Delete
    case 4:
    case 8:
      return kind(KeystrokeKind::end);
    case 5:
      return kind(KeystrokeKind::page_up);
    case 6:
      return kind(KeystrokeKind::page_down);
    default:
      return kind(KeystrokeKind::other);
  }
}

// ESC [ ... final: the parameters and intermediates, then the final byte.
// Only the first parameter matters; a modifier after it (Ctrl, Shift) is
// the same key.
Keystroke control_sequence() {
  int number = 0, b;
  bool first = true;
  while ((b = byte_within_wait()) >= 0 && (b < 0x40 || b > 0x7E)) {
    if (b == ';') first = false;
    if (first && b >= '0' && b <= '9' && number < 100) number = number * 10 + (b - '0');
  }
  if (b == '~') return by_number(number);
  if (b == 'Z') return kind(KeystrokeKind::back_tab);
  return by_final(b);
}

// Only '[' and 'O' go on from an Esc. Any other byte (Esc again, the first
// letter of the next command typed soon after) is left unread: the Esc was
// Esc alone, however soon the byte came, so Alt and a key is Esc and the key.
Keystroke after_escape() {
  if (read_ahead_size() == 0 && !fill_keys(true, kEscapeWaitMs)) return kind(KeystrokeKind::escape);
  int next = peek_read_ahead();
  if (next != '[' && next != 'O') return kind(KeystrokeKind::escape);
  take_read_ahead();
  return next == '[' ? control_sequence() : by_final(byte_within_wait());  // ESC O x: application mode
}

Keystroke decode(unsigned char c) {
  switch (c) {
    case 27:
      return after_escape();
    case '\t':
      return kind(KeystrokeKind::tab);
    case 127:
    case '\b':
      return kind(KeystrokeKind::erase);
    default:
      return {KeystrokeKind::byte, c};
  }
}

}  // namespace

bool wait_for_text(int fd) {
  for (;;) {
    flush_output();
    while (read_ahead_size() > 0)
      if (read_keystroke().kind == KeystrokeKind::escape) return false;
    if (wait_for_fd_or_keys(fd)) return true;
    fill_keys(false);
  }
}

Keystroke read_keystroke(int64_t deadline) {
  for (;;) {
    if (int b = take_byte(false); b >= 0) return decode(static_cast<unsigned char>(b));
    if (screen_needs_redraw()) return kind(KeystrokeKind::changed);
    flush_output();
    if (!sleep_for_input(deadline)) return kind(KeystrokeKind::tick);
  }
}
