// Keys from standard input, a terminal in raw mode or a script.
#include "keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "console.hpp"
#include "screen.hpp"
#include "terminal.hpp"
#include "typed_line.hpp"

Keyboard keyboard;

namespace {

// A byte that follows within a moment, for the tail of an escape sequence.
int byte_soon() {
  if (keyboard.in_pos == keyboard.in_len && !fill(true, 30)) return -1;
  return keyboard.in[keyboard.in_pos];
}

// Terminals send arrows, function keys and the like as ESC [ ... final or
// ESC O x; such a key is consumed whole and means nothing here.
bool skip_special_key() {
  int next = byte_soon();
  if (next != '[' && next != 'O') return false;
  ++keyboard.in_pos;
  if (next == 'O') {
    if (byte_soon() >= 0) ++keyboard.in_pos;
    return true;
  }
  for (;;) {
    int b = byte_soon();
    if (b < 0) return true;
    ++keyboard.in_pos;
    if (b >= 0x40 && b <= 0x7E) return true;
  }
}

// The next key: a byte, kNoKey when not waiting and nothing came, or
// kKeysEnded when standard input has ended.
int take_key(bool wait) {
  for (;;) {
    if (!have_byte(wait)) return keyboard.in_eof ? kKeysEnded : kNoKey;
    unsigned char c = keyboard.in[keyboard.in_pos++];
    if (terminal.keys_from_tty) {
      if (c == 27 && skip_special_key()) continue;
      return c;
    }
    // A script's line end, LF, CR or CR LF, is one Enter.
    bool after_cr = keyboard.skip_lf;
    keyboard.skip_lf = false;
    if (c == '\n') {
      if (after_cr) continue;
      return '\r';
    }
    if (c == '\r') keyboard.skip_lf = true;
    return c;
  }
}

}  // namespace

bool fill(bool wait, int timeout_ms) {
  Keyboard& k = keyboard;
  if (k.in_eof) return false;
  if (k.in_pos == k.in_len) k.in_pos = k.in_len = 0;
  if (!wait || timeout_ms >= 0) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r;
    do r = poll(&p, 1, wait ? timeout_ms : 0);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
  }
  if (k.in_len == sizeof k.in) {
    std::memmove(k.in, k.in + k.in_pos, k.in_len - k.in_pos);
    k.in_len -= k.in_pos;
    k.in_pos = 0;
  }
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, k.in + k.in_len, sizeof k.in - k.in_len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      k.in_eof = true;
      return false;
    }
    k.in_len += static_cast<size_t>(n);
    return true;
  }
}

void keyboard_ended() { console_abort("Keyboard input ended!!  Program aborted."); }

// ---- the operations --------------------------------------------------------

int key_pending() {
  flush_if_frame_due();
  int k = take_key(false);
  if (k == kKeysEnded) keyboard_ended();
  keyboard.key_slot = k == kNoKey ? 0 : k;
  return keyboard.key_slot;
}

int read_key_raw() {
  if (keyboard.key_slot != 0) {
    int k = keyboard.key_slot;
    keyboard.key_slot = 0;
    return k;
  }
  flush_output();
  int k = take_key(true);
  if (k == kKeysEnded) keyboard_ended();
  return k;
}

int read_key_echo() {
  if (int b = owed_backspace()) return b;
  int k = keyboard.key_slot;
  keyboard.key_slot = 0;
  if (k == 0) {
    flush_output();
    k = take_key(true);
    if (k == kKeysEnded) return kKeysEnded;
  }
  if (k == 26) return kEndOfInput;
  if (k == 3 && terminal.keys_from_tty) end_by_signal(SIGINT);
  if (terminal.keys_from_tty) return echo_typed_key(k);
  put_char(k);  // CR returns to column 0, BS steps back without erasing
  return k;
}

bool keys_from_terminal() { return terminal.keys_from_tty; }
