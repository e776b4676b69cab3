#include "terminal/terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "terminal/sequences.hpp"

Terminal state;  // written here only; every other file reads it through terminal
const Terminal& terminal = state;

namespace {

// The handler each deadly signal had before ours: the default, or a
// sanitizer's, which then makes its report.
struct sigaction handed_on[NSIG];

// The signals that end the run where it is noticed, through the abort path.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// Crashes, and every other signal whose default ends the process: the
// terminal is restored at once, in the handler.
constexpr int kDeadlySignals[] = {SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGSYS, SIGTRAP, SIGXCPU,
                                  SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGALRM, SIGIO,  SIGPWR,  SIGSTKFLT};

bool ignored_at_start(int sig) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

struct sigaction install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {
  }, old{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, &old);
  return old;
}

void wake() {
  char byte = 0;
  if (state.wake_write_fd >= 0) write_or_drop(state.wake_write_fd, &byte, 1);
}

// Async-signal-safe: keeps the signals out while it lives.
struct SignalsBlocked {
  sigset_t old;
  explicit SignalsBlocked(std::initializer_list<int> signals) {
    sigset_t block;
    sigemptyset(&block);
    for (int sig : signals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

// Keeps a stop and continue out while settings they apply are written.
struct StopsBlocked : SignalsBlocked {
  StopsBlocked() : SignalsBlocked({SIGTSTP, SIGCONT}) {}
};

// For settings, flushes and writes to the terminal: the shell may already
// have taken it (another process of the pipeline died of the same Ctrl-C),
// and a job in the background would stop on the first, never restoring it.
struct TtouBlocked : SignalsBlocked {
  TtouBlocked() : SignalsBlocked({SIGTTOU}) {}
};

// Async-signal-safe: what was typed on fd and not yet read goes.
void drop_typed(int fd) {
  TtouBlocked blocked;
  tcflush(fd, TCIFLUSH);
}

// Async-signal-safe: the sequences that give the shell its screen back.
void send_screen_restore() {
  if (!state.screen_addressed) return;
  int fd = state.screen_fd;
  if (state.alternate_screen) write_or_drop(fd, kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
  if (state.scroll_limited) write_or_drop(fd, kUnlimitScroll, sizeof kUnlimitScroll - 1);
  write_or_drop(fd, kRestoreSequence, sizeof kRestoreSequence - 1);
}

// Async-signal-safe: only write(2), sigprocmask(2), tcflush(3) and tcsetattr(3).
void restore_terminal() {
  TtouBlocked blocked;
  send_screen_restore();
  if (state.hidden.fd >= 0) {
    // A key cut short must not reach the shell's prompt: what was typed is dropped.
    drop_typed(state.hidden.fd);
    tcsetattr(state.hidden.fd, TCSANOW, &state.hidden.before);
  }
  if (state.keys_from_tty) tcsetattr(state.keys_fd, TCSANOW, &state.original);
}

// Async-signal-safe: takes the terminal again after a stop.
void take_terminal_again() {
  if (state.restored_for_good) return;
  if (state.keys_from_tty && state.mode != kOriginalMode) {
    tcsetattr(state.keys_fd, TCSANOW, state.mode == kRawMode ? &state.raw_mode : &state.line_mode);
  }
  if (state.hidden.fd >= 0) {
    // The stop may have come from outside, with the typed line still there.
    tcsetattr(state.hidden.fd, TCSANOW, &state.hidden.hidden);
    tcflush(state.hidden.fd, TCIFLUSH);
    state.hidden.restarted = 1;
  }
  if (state.screen_addressed && state.alternate_screen)
    write_or_drop(state.screen_fd, kEnterAlternateScreen, sizeof kEnterAlternateScreen - 1);
  if (state.screen_on_tty && state.cursor_shaped)
    write_or_drop(state.screen_fd, kShapedCursor, sizeof kShapedCursor - 1);
  state.colour_lost = 1;
  state.resized = 1;  // also re-sets the scroll region
  state.redraw_due = 1;
}

void on_ending_signal(int sig) {
  int saved = errno;
  if (state.ending_signal == 0) {
    state.ending_signal = sig;
    // A call that blocked just before the signal came (open, read, write,
    // waitpid) is interrupted again every 50 ms, until the run is ending.
    itimerspec every{{0, 50'000'000}, {0, 50'000'000}};
    if (state.interrupt_timer_made) timer_settime(state.interrupt_timer, 0, &every, nullptr);
  }
  wake();
  errno = saved;
}

void on_interrupt_timer(int) {}  // its only work is the interrupted call

void on_deadly_signal(int sig, siginfo_t* info, void* context) {
  end_console_line();
  restore_for_good();
  const struct sigaction& before = handed_on[sig];
  sigaction(sig, &before, nullptr);
  if (before.sa_flags & SA_SIGINFO)
    before.sa_sigaction(sig, info, context);
  else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN)
    before.sa_handler(sig);
  raise_default(sig);  // delivered with the default action once this handler returns
}

int64_t monotonic_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void on_stop(int) {
  int saved = errno;
  int64_t stopping = monotonic_now();
  restore_terminal();
  install(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the process stops here
  sigprocmask(SIG_BLOCK, &set, nullptr);
  install(SIGTSTP, on_stop, SA_RESTART);
  state.stopped_ns.fetch_add(monotonic_now() - stopping);
  take_terminal_again();
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  take_terminal_again();
  state.resumed = 1;
  wake();
  errno = saved;
}

void on_resize(int) {
  state.resized = 1;
  state.redraw_due = 1;
}

// The stack the deadly signals' handler runs on, so that a stack overflow
// still restores the terminal. The main thread's alone: every other thread
// blocks every signal. A stack set already (a sanitizer's) is kept.
void give_handlers_a_stack() {
  alignas(16) static char handler_stack[64 << 10];
  stack_t now{};
  if (sigaltstack(nullptr, &now) != 0 || !(now.ss_flags & SS_DISABLE)) return;
  stack_t ours{};
  ours.ss_sp = handler_stack;
  ours.ss_size = sizeof handler_stack;
  sigaltstack(&ours, nullptr);
}

void install_handlers() {
  give_handlers_a_stack();
  state.hangup_ignored = ignored_at_start(SIGHUP);
  state.pipe_ignored = ignored_at_start(SIGPIPE);
  // A signal ignored at start (nohup, a script's background job) stays ignored.
  // No SA_RESTART: a blocked read, write or open returns, and the run ends there.
  for (int sig : kEndingSignals)
    if (!ignored_at_start(sig)) install(sig, on_ending_signal, 0);
  auto deadly = [](int sig) {
    if (ignored_at_start(sig)) return;
    struct sigaction sa {};
    sa.sa_sigaction = on_deadly_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(sig, &sa, &handed_on[sig]);
  };
  for (int sig : kDeadlySignals) deadly(sig);
  for (int sig = SIGRTMIN + 1; sig <= SIGRTMAX; ++sig) deadly(sig);
  sigevent interrupts{};
  interrupts.sigev_notify = SIGEV_SIGNAL;
  interrupts.sigev_signo = SIGRTMIN;
  install(SIGRTMIN, on_interrupt_timer, 0);
  state.interrupt_timer_made = timer_create(CLOCK_MONOTONIC, &interrupts, &state.interrupt_timer) == 0;
  // A vanished printer or reader is a failed write, and so is a file
  // beyond the size limit (EFBIG), not death.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  if (state.keys_from_tty || state.screen_on_tty) watch_stops();
  if (state.screen_on_tty) install(SIGWINCH, on_resize, SA_RESTART);
}

// The pipe an ending signal writes to, so that a wait watching it wakes.
void open_wake_pipe() {
  int wake_pipe[2];
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    state.wake_fd = wake_pipe[0];
    state.wake_write_fd = wake_pipe[1];
  }
}

}  // namespace

void terminal_open_batch() {
  state.console_fd = STDERR_FILENO;
  open_wake_pipe();
  install_handlers();
}

namespace {

// What the screen's descriptor is: a terminal, and one whose TERM names a screen.
void find_screen() {
  state.screen_on_tty = isatty(state.screen_fd);
  state.screen_addressed = state.screen_on_tty && term_names_a_screen();
}

// The modes of the keys' terminal, from its settings now.
void make_modes() {
  termios& raw = state.raw_mode;
  raw = state.original;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  // The terminal's interrupt and quit keys signal at every stage; its
  // suspend key is off, for Ctrl-Z is the key that ends typed text.
  raw.c_lflag |= ISIG;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  termios& line = state.line_mode;
  line = state.original;
  line.c_iflag |= ICRNL;
  line.c_iflag &= ~(INLCR | IGNCR);
  line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
}

}  // namespace

bool term_names_a_screen() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

void terminal_open(int keys_fd) {
  state.keys_fd = keys_fd;
  state.keys_from_tty = isatty(keys_fd) && tcgetattr(keys_fd, &state.original) == 0;
  find_screen();
  open_wake_pipe();
  install_handlers();
  if (state.keys_from_tty) {
    make_modes();
    set_mode(kRawMode);
  }
}

bool terminal_take(int fd) {
  termios original;
  if (!isatty(fd) || tcgetattr(fd, &original) != 0) return false;
  {
    StopsBlocked blocked;
    state.original = original;
    make_modes();
    // No typed text here to end: the suspend key suspends.
    state.raw_mode.c_cc[VSUSP] = original.c_cc[VSUSP];
    state.keys_fd = fd;
    state.screen_fd = fd;
    state.console_fd = fd;
    state.keys_from_tty = true;
    state.discard_keys = 1;
    find_screen();
    state.resized = 1;
  }
  watch_stops();
  install(SIGWINCH, on_resize, SA_RESTART);
  set_mode(kRawMode);
  return true;
}

void terminal_give_back() {
  restore_for_good();
  state.console_fd = STDERR_FILENO;
  state.screen_on_tty = false;
  state.screen_addressed = false;
}

void set_mode(KeyMode mode) {
  if (!state.keys_from_tty) return;
  const termios* t = mode == kRawMode ? &state.raw_mode : mode == kLineMode ? &state.line_mode : &state.original;
  state.mode = mode;
  if (mode == kLineMode) state.mid_line = 1;  // the terminal echoes what is typed
  tcsetattr(state.keys_fd, TCSANOW, t);       // TCSANOW keeps type-ahead
}

void set_line_mode(const termios& t) {
  StopsBlocked blocked;
  state.line_mode = t;
}

bool start_hidden_entry(int fd) {
  termios before;
  if (tcgetattr(fd, &before) != 0) return false;
  termios hidden = before;
  hidden.c_iflag |= ICRNL;
  hidden.c_iflag &= ~(INLCR | IGNCR);
  hidden.c_lflag |= ICANON | ISIG | IEXTEN;
  hidden.c_lflag &= ~(ECHO | ECHONL);
  // Raw keys turn the suspend key off (Ctrl-Z ends typed text); a line
  // entry has it, as the line editor does.
  if (fd == state.keys_fd && state.keys_from_tty) hidden.c_cc[VSUSP] = state.original.c_cc[VSUSP];
  {
    StopsBlocked blocked;
    state.hidden.before = before;
    state.hidden.hidden = hidden;
    state.hidden.restarted = 0;
    // fd last, and the compiler may not move the settings past it: a
    // deadly signal's handler, not blocked here, restores them once fd is set.
    std::atomic_signal_fence(std::memory_order_release);
    state.hidden.fd = fd;
  }
  watch_stops();
  tcsetattr(fd, TCSANOW, &hidden);  // TCSANOW keeps type-ahead
  return true;
}

void end_hidden_entry() {
  StopsBlocked blocked;
  if (state.hidden.fd < 0) return;
  tcsetattr(state.hidden.fd, TCSANOW, &state.hidden.before);
  state.hidden.fd = -1;
}

void watch_stops() {
  // Only a stop ignored from the start is ignored now, and it stays so.
  if (!ignored_at_start(SIGTSTP)) install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
}

void restore_for_good() {
  // Stops and continues stay blocked to the end, so none takes it again.
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGTSTP);
  sigaddset(&block, SIGCONT);
  sigprocmask(SIG_BLOCK, &block, nullptr);
  if (state.restored_for_good) return;
  // Keys typed and not yet read would reach the shell: a screen of its own drops them.
  if (state.keys_from_tty && state.discard_keys) drop_typed(state.keys_fd);
  restore_terminal();
  // Left for good: a restore sent again must not leave it twice, which would
  // put the cursor back where the screen of its own was opened.
  state.alternate_screen = 0;
  state.restored_for_good = 1;
}

void restore_for_good_after(int sig) {
  if (!state.restored_for_good || (sig != SIGINT && sig != SIGQUIT)) {
    restore_for_good();
    return;
  }
  TtouBlocked blocked;
  send_screen_restore();
}

void stop_interrupt_timer() {
  itimerspec off{};
  if (state.interrupt_timer_made) timer_settime(state.interrupt_timer, 0, &off, nullptr);
}

void clear_wake() {
  char bytes[64];
  while (state.wake_fd >= 0 && ::read(state.wake_fd, bytes, sizeof bytes) > 0) {
  }
}

void end_console_line() {
  if (!state.mid_line) return;
  state.mid_line = 0;
  if (state.screen_on_tty)
    write_or_drop(state.console_fd, "\r\n", 2);
  else
    write_or_drop(state.console_fd, "\n", 1);
}

void raise_default(int sig) {
  install(sig, SIG_DFL, 0);
  raise(sig);
}

EditingKeys editing_keys_of(const termios& settings) {
  auto key = [&settings](int index) {
    cc_t c = settings.c_cc[index];
    return c == _POSIX_VDISABLE ? -1 : static_cast<int>(c);
  };
  return {key(VERASE), key(VKILL), key(VWERASE)};
}

namespace {
bool take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}
}  // namespace

bool take_resized() { return take(state.resized); }
bool take_redraw_due() { return take(state.redraw_due); }
bool take_colour_lost() { return take(state.colour_lost); }
bool take_resumed() { return take(state.resumed); }
bool take_entry_restarted() { return take(state.hidden.restarted); }
void note_scroll_limited(bool limited) { state.scroll_limited = limited; }
void note_alternate_screen(bool shown) {
  std::atomic_signal_fence(std::memory_order_seq_cst);  // kept in its place among the writes
  state.alternate_screen = shown;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}
void note_cursor_shaped() { state.cursor_shaped = 1; }
void note_mid_line(bool mid_line) { state.mid_line = mid_line; }
