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

ScreenKey kind(KeyKind k) { return {k, 0}; }

// The final byte shared by ESC [ x and ESC O x: the arrows, Home and End.
ScreenKey by_final(int b) {
  switch (b) {
    case 'A': return kind(KeyKind::up);
    case 'B': return kind(KeyKind::down);
    case 'C': return kind(KeyKind::right);
    case 'D': return kind(KeyKind::left);
    case 'H': return kind(KeyKind::home);
    case 'F': return kind(KeyKind::end);
    default: return kind(KeyKind::other);
  }
}

// ESC [ n ~: the keys of the editing pad, by n.
ScreenKey by_number(int n) {
  switch (n) {
    case 1:
    case 7: return kind(KeyKind::home);
    case 3: return kind(KeyKind::erase);  // Delete
    case 4:
    case 8: return kind(KeyKind::end);
    case 5: return kind(KeyKind::page_up);
    case 6: return kind(KeyKind::page_down);
    default: return kind(KeyKind::other);
  }
}

// ESC [ ... final: the parameters and intermediates, then the final byte.
// Only the first parameter matters; a modifier after it (Ctrl, Shift) is
// the same key.
ScreenKey control_sequence() {
  int number = 0, b;
  bool first = true;
  while ((b = byte_within_wait()) >= 0 && (b < 0x40 || b > 0x7E)) {
    if (b == ';') first = false;
    if (first && b >= '0' && b <= '9' && number < 100) number = number * 10 + (b - '0');
  }
  if (b == '~') return by_number(number);
  if (b == 'Z') return kind(KeyKind::back_tab);
  return by_final(b);
}

ScreenKey after_escape() {
  int next = byte_within_wait();
  if (next < 0) return kind(KeyKind::escape);
  if (next == '[') return control_sequence();
  if (next != 'O') return kind(KeyKind::other);  // Alt and a key
  return by_final(byte_within_wait());           // ESC O x: application mode
}

ScreenKey decode(unsigned char c) {
  switch (c) {
    case 27: return after_escape();
    case '\t': return kind(KeyKind::tab);
    case 127:
    case '\b': return kind(KeyKind::erase);
    default: return {KeyKind::byte, c};
  }
}

}  // namespace

ScreenKey read_screen_key(int64_t deadline) {
  for (;;) {
    if (int b = take_byte(false); b >= 0) return decode(static_cast<unsigned char>(b));
    if (screen_needs_redraw()) return kind(KeyKind::changed);
    flush_output();
    if (!sleep_for_input(deadline)) return kind(KeyKind::tick);
  }
}
