#include "terminal/screen_keys.hpp"

#include "terminal/keyboard.hpp"
#include "terminal/screen.hpp"

namespace {

// The next byte of a sequence, when it follows within the wait; -1 otherwise.
int byte_within_wait() {
  if (read_ahead_size() == 0 && !fill_keys(true, kEscapeWaitMs)) return -1;
  return take_read_ahead();
}

ScreenKey kind(KeyKind k) { return {k, 0}; }

// ESC [ ... final: the parameters and intermediates, then the final byte.
ScreenKey control_sequence() {
  int first = -1, b;
  while ((b = byte_within_wait()) >= 0 && (b < 0x40 || b > 0x7E))
    if (first < 0) first = b;
  switch (b) {
    case 'A': return kind(KeyKind::up);
    case 'B': return kind(KeyKind::down);
    case 'C': return kind(KeyKind::right);
    case 'D': return kind(KeyKind::left);
    case 'Z': return kind(KeyKind::back_tab);
    case '~': return kind(first == '3' ? KeyKind::erase : KeyKind::other);  // ESC [ 3 ~ is Delete
    default: return kind(KeyKind::other);
  }
}

ScreenKey after_escape() {
  int next = byte_within_wait();
  if (next < 0) return kind(KeyKind::escape);
  if (next == '[') return control_sequence();
  if (next != 'O') return kind(KeyKind::other);  // Alt and a key
  switch (byte_within_wait()) {                   // ESC O x: the arrows in application mode
    case 'A': return kind(KeyKind::up);
    case 'B': return kind(KeyKind::down);
    case 'C': return kind(KeyKind::right);
    case 'D': return kind(KeyKind::left);
    default: return kind(KeyKind::other);
  }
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

ScreenKey read_screen_key() {
  for (;;) {
    if (int b = take_byte(false); b >= 0) return decode(static_cast<unsigned char>(b));
    if (screen_needs_redraw()) return kind(KeyKind::changed);
    flush_output();
    sleep_for_input(-1);
  }
}
