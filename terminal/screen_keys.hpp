#pragma once
// The keys of a screen of its own: bytes from the keys' terminal with the
// escape sequences of the arrows, Home, End, Page Up, Page Down, Shift-Tab
// and Delete decoded, and Esc alone told from the start of a sequence by a
// wait long enough for a slow link.
#include <cstdint>

enum class KeystrokeKind {
  byte,  // a byte that is no part of a sequence: a letter, '?', a control byte
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  tab,
  back_tab,
  erase,    // Backspace or Delete
  escape,   // Esc alone
  other,    // a sequence of a key with no meaning here, read whole
  changed,  // no key: the terminal was resized or resumed, the screen is drawn again
  tick,     // no key: the deadline passed
};

struct Keystroke {
  KeystrokeKind kind = KeystrokeKind::other;
  unsigned char byte = 0;  // for KeystrokeKind::byte
};

// How long the rest of a sequence may take to follow its Esc: a link that
// cuts an arrow in two delivers the rest within this.
constexpr int kEscapeWaitMs = 400;

// Sleeps until a key comes, the screen must be drawn again or the deadline
// (monotonic_ns; negative for none) passes; what is gathered is written
// first. A recorded ending signal ends the run from here.
Keystroke read_keystroke(int64_t deadline = -1);
// Sleeps until fd (the text, from a file or a pipe) has bytes or ends, the
// keys read meanwhile: false as soon as Esc is typed. Other keys are
// dropped, with nothing on the screen yet for them to act on.
bool wait_for_text(int fd);
