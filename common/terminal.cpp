/*
 * Switches the terminal between raw keys, line entry and hidden entry, and hands it back when a
 * signal stops or ends the run. terminal_open comes first: it saves the original settings and
 * derives the raw and line modes from them. The global terminal records what is in force, and the
 * stop and continue handlers read it to set the same mode again. Hidden entry keeps its own
 * descriptor and settings beside these.
 */
#include "terminal.hpp"

#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "sequences.hpp"

Terminal terminal;

namespace {

// Keeps a stop and continue out while settings they apply are written.
struct StopsBlocked {
  sigset_t old;
  StopsBlocked() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTSTP);
    sigaddset(&block, SIGCONT);
    sigprocmask(SIG_BLOCK, &block, &old);
  }
  // Restores the earlier mask instead of unblocking, so signals the caller had blocked stay
  // blocked. A stop held back meanwhile can arrive here.
  ~StopsBlocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

// Async-signal-safe: takes the terminal again after a stop.
void take_terminal_again() {
  if (terminal.keys_from_tty && terminal.mode != kOriginalMode) {
    tcsetattr(STDIN_FILENO, TCSANOW,
              terminal.mode == kRawMode ? &terminal.raw_mode : &terminal.line_mode);
  }
  // Comes after the mode above, so the hidden settings win when both are on standard input.
  if (terminal.hidden.fd >= 0) {
    // The stop may have come from outside, with the typed line still there.
    tcsetattr(terminal.hidden.fd, TCSANOW, &terminal.hidden.hidden);
    tcflush(terminal.hidden.fd, TCIFLUSH);
    terminal.hidden.restarted = 1;
  }
  if (terminal.screen_on_tty && terminal.cursor_shaped)
    ::write(STDOUT_FILENO, kShapedCursor, sizeof kShapedCursor - 1);
  terminal.colour_lost = 1;
  terminal.resized = 1;  // also re-sets the scroll region
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  // With an empty mask, only the handled signal itself is held back while its handler runs.
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void on_fatal_signal(int sig) {
  end_console_line();
  give_terminal_back();
  install(sig, SIG_DFL, 0);
  raise(sig);  // delivered with the default action once this handler returns
}

void on_stop(int) {
  // The interrupted code may be about to test errno, which the calls below can change.
  int saved = errno;
  give_terminal_back();
  // The default action is what stops the process. The raise below stays pending, as SIGTSTP is
  // blocked inside its own handler, until it is unblocked.
  install(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the process stops here
  sigprocmask(SIG_BLOCK, &set, nullptr);
  install(SIGTSTP, on_stop, SA_RESTART);
  take_terminal_again();
  errno = saved;
}

// SIGSTOP cannot be caught, so after one this is the only handler that gets to set the terminal up
// again.
void on_continue(int) {
  int saved = errno;
  take_terminal_again();
  errno = saved;
}

void on_resize(int) { terminal.resized = 1; }

}  // namespace

void terminal_open() {
  terminal.keys_from_tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &terminal.original) == 0;
  terminal.screen_on_tty = isatty(STDOUT_FILENO);
  signal(SIGPIPE, SIG_IGN);  // a vanished printer is a failed write, not death
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
    install(sig, on_fatal_signal, 0);
  if (terminal.keys_from_tty || terminal.screen_on_tty) watch_stops();
  if (terminal.screen_on_tty) install(SIGWINCH, on_resize, SA_RESTART);
  if (terminal.keys_from_tty) {
    termios& raw = terminal.raw_mode;
    raw = terminal.original;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    // Without ISIG, Ctrl-C and Ctrl-Z arrive as bytes instead of raising signals; without ICANON,
    // keys arrive before Enter is pressed.
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    termios& line = terminal.line_mode;
    line = terminal.original;
    // Enter sends CR, and ICRNL turns it into the LF that ends a line in canonical mode.
    line.c_iflag |= ICRNL;
    line.c_iflag &= ~(INLCR | IGNCR);
    line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    set_mode(kRawMode);
  }
}

void set_mode(KeyMode mode) {
  if (!terminal.keys_from_tty) return;
  const termios* t = mode == kRawMode    ? &terminal.raw_mode
                     : mode == kLineMode ? &terminal.line_mode
                                         : &terminal.original;
  // Recorded before tcsetattr: a stop between the two then resumes in the new mode. In the other
  // order the handler would put the old one back.
  terminal.mode = mode;
  if (mode == kLineMode) terminal.mid_line = 1;  // the terminal echoes what is typed
  tcsetattr(STDIN_FILENO, TCSANOW, t);  // TCSANOW keeps type-ahead
}

void set_line_mode(const termios& t) {
  // The copy is not atomic, and a resume in the middle of it would apply half-written settings.
  // The terminal itself is not changed here.
  StopsBlocked blocked;
  terminal.line_mode = t;
}

bool start_hidden_entry(int fd) {
  termios before;
  if (tcgetattr(fd, &before) != 0) return false;
  termios hidden = before;
  hidden.c_iflag |= ICRNL;
  hidden.c_iflag &= ~(INLCR | IGNCR);
  hidden.c_lflag |= ICANON | ISIG | IEXTEN;
  // ECHONL goes too, since in canonical mode it echoes the newline even without ECHO.
  hidden.c_lflag &= ~(ECHO | ECHONL);
  {
    StopsBlocked blocked;
    terminal.hidden.before = before;
    terminal.hidden.hidden = hidden;
    terminal.hidden.restarted = 0;
    terminal.hidden.fd = fd;  // last: a handler sees the settings whole
  }
  // fd may be a terminal when standard input and output are not, and then terminal_open has not
  // installed these handlers.
  watch_stops();
  tcsetattr(fd, TCSANOW, &hidden);  // TCSANOW keeps type-ahead
  return true;
}

void end_hidden_entry() {
  StopsBlocked blocked;
  if (terminal.hidden.fd < 0) return;
  tcsetattr(terminal.hidden.fd, TCSANOW, &terminal.hidden.before);
  // Cleared while stops are still blocked, or a resume after the restore would hide the typing
  // again.
  terminal.hidden.fd = -1;
}

void watch_stops() {
  install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
}

// Async-signal-safe: only write(2) and tcsetattr(3).
void give_terminal_back() {
  if (terminal.screen_on_tty) {
    if (terminal.scroll_limited) ::write(STDOUT_FILENO, kUnlimitScroll, sizeof kUnlimitScroll - 1);
    ::write(STDOUT_FILENO, kRestoreSequence, sizeof kRestoreSequence - 1);
  }
  // Hidden entry first: its saved settings may be the raw mode, and on standard input the original
  // ones must be set last.
  if (terminal.hidden.fd >= 0) tcsetattr(terminal.hidden.fd, TCSANOW, &terminal.hidden.before);
  if (terminal.keys_from_tty) tcsetattr(STDIN_FILENO, TCSANOW, &terminal.original);
}

void end_console_line() {
  if (!terminal.mid_line) return;
  terminal.mid_line = 0;
  if (terminal.screen_on_tty)
    ::write(STDOUT_FILENO, "\r\n", 2);
  else
    ::write(STDOUT_FILENO, "\n", 1);
}

void raise_default(int sig) {
  install(sig, SIG_DFL, 0);
  raise(sig);
}
