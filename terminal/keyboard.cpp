// Keys from their descriptor: a terminal in raw mode or a script.
#include "terminal/keyboard.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "core/base/idle_count.hpp"
#include "core/base/messages.hpp"
#include "core/text/text_bytes.hpp"
#include "terminal/console.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"
#include "terminal/typed_echo.hpp"

namespace {

struct Keyboard {
  int key_slot = 0;        // the polled key not yet read; 0 when empty, kNulKey for NUL
  unsigned char in[4096];  // bytes read from the keys, not yet taken
  size_t in_pos = 0, in_len = 0;
  bool in_eof = false;       // the keys have ended
  bool skip_lf = false;      // a CR was taken: an LF right after it is the same Enter
  int64_t poll_cost_ns = 0;  // one empty poll, timed at the first counted wait; 0 before
};

Keyboard keyboard;

// A byte that follows within a moment, for the tail of an escape sequence.
int byte_soon() {
  if (keyboard.in_pos == keyboard.in_len && !fill_keys(true, 30)) return -1;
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

// Alt and a key arrive as ESC and a printable byte in the same read: one
// key, and like the special keys it means nothing here.
bool skip_alt_key() {
  if (keyboard.in_pos == keyboard.in_len) return false;
  unsigned char next = keyboard.in[keyboard.in_pos];
  if (next < 0x20 || next > 0x7E || next == '[' || next == 'O') return false;
  ++keyboard.in_pos;
  return true;
}

}  // namespace

bool sleep_for_input(int64_t deadline) {
  timespec left{}, *timeout = nullptr;
  if (deadline >= 0) {
    int64_t ns = deadline - monotonic_ns();
    if (ns <= 0) return false;
    left = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    timeout = &left;
  }
  sigset_t held, before;
  sigemptyset(&held);
  sigaddset(&held, SIGWINCH);
  sigaddset(&held, SIGCONT);
  sigprocmask(SIG_BLOCK, &held, &before);
  int r = 1;
  if (!terminal.redraw_due) {
    pollfd p[2] = {{terminal.keys_fd, POLLIN, 0}, {terminal.wake_fd, POLLIN, 0}};
    r = ppoll(p, terminal.wake_fd >= 0 ? 2 : 1, timeout, &before);
    clear_wake();
    take_resumed();  // a page redraws on the redraw flag a resume sets too
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return r != 0;
}

namespace {

// What one empty poll cost a loop that polled back to back: a poll of
// the keys and a clock reading, timed over a tenth of a millisecond.
int64_t poll_cost_ns() {
  if (keyboard.poll_cost_ns == 0) {
    int64_t start = monotonic_ns(), now;
    int64_t polls = 0;
    do {
      pollfd p{terminal.keys_fd, POLLIN, 0};
      poll(&p, 1, 0);
      ++polls;
      now = monotonic_ns();
    } while (now - start < 100'000);
    keyboard.poll_cost_ns = std::max<int64_t>(1, (now - start) / polls);
  }
  return keyboard.poll_cost_ns;
}

}  // namespace

int take_key(bool wait) {
  for (;;) {
    if (!have_byte(wait)) return keyboard.in_eof ? kKeysEnded : kNoKey;
    unsigned char c = keyboard.in[keyboard.in_pos++];
    if (terminal.keys_from_tty) {
      if (c == 27 && (skip_alt_key() || skip_special_key())) continue;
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

bool have_byte(bool wait) { return keyboard.in_pos < keyboard.in_len || fill_keys(wait); }

int take_byte(bool wait) { return have_byte(wait) ? keyboard.in[keyboard.in_pos++] : -1; }

int take_read_ahead() { return keyboard.in_pos < keyboard.in_len ? keyboard.in[keyboard.in_pos++] : -1; }

int peek_read_ahead() { return keyboard.in_pos < keyboard.in_len ? keyboard.in[keyboard.in_pos] : -1; }

size_t read_ahead_size() { return keyboard.in_len - keyboard.in_pos; }

Woken wait_for_input(int timeout_ms) { return wait_for_input(timeout_ms, terminal.keys_fd); }

Woken wait_for_input(int timeout_ms, int fd) {
  for (;;) {
    console_check_signal();
    // The handlers write to the wake pipe, so a signal that comes just
    // before the wait still ends it.
    pollfd p[2] = {{fd, POLLIN, 0}, {terminal.wake_fd, POLLIN, 0}};
    int r = poll(p, terminal.wake_fd >= 0 ? 2 : 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return Woken::timeout;
    if (r < 0) return Woken::input;  // the read reports what is wrong
    if (p[1].revents != 0) {
      clear_wake();
      console_check_signal();
      if (take_resumed()) return Woken::resume;
    }
    if (p[0].revents != 0) return Woken::input;
  }
}

bool wait_for_fd_or_keys(int fd) {
  for (;;) {
    console_check_signal();
    pollfd p[3] = {{fd, POLLIN, 0}, {terminal.keys_fd, POLLIN, 0}, {terminal.wake_fd, POLLIN, 0}};
    int r = poll(p, terminal.wake_fd >= 0 ? 3 : 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || p[0].revents != 0) return true;  // the read reports what is wrong
    if (p[2].revents != 0) {
      clear_wake();
      take_resumed();
    }
    if (p[1].revents != 0) return false;
  }
}

bool fill_keys(bool wait, int timeout_ms) {
  Keyboard& k = keyboard;
  console_check_signal();
  if (k.in_eof) return false;
  if (k.in_pos == k.in_len) k.in_pos = k.in_len = 0;
  if (!wait) {
    pollfd p{terminal.keys_fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
  } else {
    Woken w;
    while ((w = wait_for_input(timeout_ms)) == Woken::resume) {
    }
    if (w == Woken::timeout) return false;
  }
  if (k.in_len == sizeof k.in) {
    std::memmove(k.in, k.in + k.in_pos, k.in_len - k.in_pos);
    k.in_len -= k.in_pos;
    k.in_pos = 0;
    if (k.in_len == sizeof k.in) return false;  // no room: the caller takes bytes first
  }
  for (;;) {
    ssize_t n = ::read(terminal.keys_fd, k.in + k.in_len, sizeof k.in - k.in_len);
    if (n < 0 && errno == EINTR) {
      console_check_signal();
      continue;
    }
    if (n <= 0) {
      if (terminal.keys_from_tty) {
        // A terminal reads nothing, or EIO, only once it hung up, but for
        // Ctrl-D in line mode, where it still has its settings.
        termios t;
        if (n == 0 && terminal.mode == kLineMode && tcgetattr(terminal.keys_fd, &t) == 0) return false;
        if (n == 0 || errno == EIO) end_on_hangup();
      }
      k.in_eof = true;
      return false;
    }
    k.in_len += static_cast<size_t>(n);
    return true;
  }
}

void abort_keys_ended() { console_abort(message::kKeysEnded); }

void end_on_hangup() {
  if (terminal.hangup_ignored) {
    console_run_hangup_hook();
    abort_keys_ended();
  }
  end_by_signal(SIGHUP);
}

// ---- the operations --------------------------------------------------------

int key_pending() {
  int k = take_key(false);
  if (k == kKeysEnded) abort_keys_ended();
  keyboard.key_slot = k == kNoKey ? 0 : k == 0 ? kNulKey : k;
  return keyboard.key_slot;
}

int read_key_raw() {
  if (keyboard.key_slot != 0) {
    int k = keyboard.key_slot;
    keyboard.key_slot = 0;
    return k == kNulKey ? 0 : k;
  }
  flush_output();
  int k = take_key(true);
  if (k == kKeysEnded) abort_keys_ended();
  return k;
}

int read_key_echo() {
  if (int b = owed_backspace()) return b;
  int k = keyboard.key_slot;
  keyboard.key_slot = 0;
  if (k == kNulKey) {
    k = 0;
  } else if (k == 0) {
    flush_output();
    k = take_key(true);
    if (k == kKeysEnded) return kKeysEnded;
  }
  if (k == kCtrlZ || (terminal.keys_from_tty && k == end_of_file_key())) return kEndOfInput;
  if (terminal.keys_from_tty) return echo_typed_key(k);
  put_char(k);  // CR returns to column 0, BS steps back without erasing
  return k;
}

int wait_key(int64_t timeout_ns) {
  int64_t deadline = timeout_ns < 0 ? -1 : monotonic_ns() + timeout_ns;
  for (;;) {
    if (int k = key_pending()) return k;
    if (screen_needs_redraw()) return kScreenChanged;
    flush_output();
    if (!sleep_for_input(deadline)) return 0;
  }
}

IdleWait count_idle_polls(void (*redraw)()) {
  int64_t start = monotonic_ns();
  if (int key = key_pending()) return {key, 0};
  int64_t cost = poll_cost_ns();
  int key;
  while ((key = wait_key()) == kScreenChanged)
    if (redraw) redraw();
  return {key, polls_in(monotonic_ns() - start, cost)};
}

int64_t monotonic_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
int64_t unstopped_ns() { return monotonic_ns() - terminal.stopped_ns.load(); }

bool keys_from_terminal() { return terminal.keys_from_tty; }

int end_of_file_key() {
  if (!terminal.keys_from_tty) return -1;
  cc_t c = terminal.original.c_cc[VEOF];
  return c == _POSIX_VDISABLE || c == kCtrlZ ? -1 : c;
}

bool is_keys_terminal(int fd) {
  struct stat file, keys;
  if (!terminal.keys_from_tty || fstat(fd, &file) != 0 || fstat(terminal.keys_fd, &keys) != 0) return false;
  if (!S_ISCHR(file.st_mode)) return false;
  if (file.st_rdev == keys.st_rdev) return true;
  // /dev/tty stands for whichever terminal controls the process.
  constexpr unsigned kTtyMajor = 5, kTtyMinor = 0;
  return file.st_rdev == makedev(kTtyMajor, kTtyMinor) && tcgetsid(terminal.keys_fd) >= 0;
}
