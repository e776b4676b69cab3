#include "pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "run_program.hpp"

// libvterm calls these while it parses input or resets the screen. Once the reader thread runs,
// that happens with lock_ already held by read_loop, so they set the session's fields directly;
// taking lock_ here would deadlock.
struct PtyCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* s = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      s->cursor_visible_ = value->boolean != 0;
      // Stays set once the cursor has been hidden, so a hide and show between two polls is still
      // noticed.
      if (!s->cursor_visible_) s->cursor_hidden_seen_ = true;
    } else if (prop == VTERM_PROP_CURSORSHAPE) {
      s->cursor_shape_ = value->number;
    } else if (prop == VTERM_PROP_TITLE || prop == VTERM_PROP_ICONNAME) {
      s->title_seen_ = true;
    }
    return 1;
  }
  static int pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<PtySession*>(user)->scrolled_off_;
    return 1;
  }
};

namespace {

// One write may take only part of the data, so it loops. An error other than EINTR ends it
// silently, and the caller is not told.
void write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

// Returns false if the other end closes before all the bytes arrive, which is how the constructor
// learns that the shell ended without sending a pid.
bool read_all(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void discard_output(const char*, size_t, void*) {}

// The shell's side: on SIGUSR1 it takes the terminal for its own group, as a
// shell does when one process of a foreground pipeline dies of Ctrl-C.
int shell_terminal = -1;
void take_terminal_for_shell(int) { tcsetpgrp(shell_terminal, getpgrp()); }

// The program's side of the fork: a session of its own on the terminal, run
// from a parent in that session so that stopping works as under a shell.
[[noreturn]] void start_in_session(int slave, int status_fd, const std::string& program, const PtyOptions& options) {
  // TIOCSCTTY needs a session leader without a controlling terminal, so setsid has to come first.
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    ::signal(SIGTTOU, SIG_IGN);
    // Must come before the loop below, which puts SIGTTOU back to its default: the new group is
    // still in the background here, and tcsetpgrp would stop it.
    tcsetpgrp(slave, getpid());
    // A foreground job starts with every signal at its default, whatever
    // the test runner ignores or blocks, then with what the test asks.
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    // The signal mask, like ignored signals, survives exec, so it is cleared as well.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : options.ignored) ::signal(sig, SIG_IGN);
    // The copies made by dup2 lose the close-on-exec flag set on the slave, so descriptors 0 to 2
    // stay open in the program.
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    if (!options.stdin_file.empty()) {
      int in = open(options.stdin_file.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) != 0) _exit(126);
      close(in);
    }
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Only the soft limit is lowered. A write past it raises SIGXFSZ, which kills the program
    // unless options.ignored lists that signal.
    if (options.file_size_limit) {
      rlimit limit{};
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      limit.rlim_cur = *options.file_size_limit;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // A game a test leaves is kept in its own folder, never in the home's.
    if (!options.cwd.empty()) setenv("XDG_STATE_HOME", (options.cwd / "state").c_str(), 1);
    if (options.term)
      setenv("TERM", options.term, 1);
    else
      unsetenv("TERM");
    if (!options.path.empty()) setenv("PATH", options.path.c_str(), 1);
    // LC_ALL and LC_CTYPE take precedence over LANG, so they are removed for the chosen language
    // to count.
    if (!options.lang.empty()) {
      setenv("LANG", options.lang.c_str(), 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
    }
    // In a sanitized build a crash ends in the sanitizer's abort.
    setenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1", 0);
    // The final 0 keeps a value already in the environment.
    setenv("UBSAN_OPTIONS", "abort_on_error=1:halt_on_error=1:print_stacktrace=1", 0);
    // Applied last, so a test's entries override the settings above. putenv keeps the pointer
    // itself, so the strings must stay alive until exec.
    for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
    exec_program(program, options.args);
  }
  ::signal(SIGHUP, SIG_IGN);   // a hang-up is the program's to meet; this one reports on it
  ::signal(SIGTTOU, SIG_IGN);  // it takes the terminal from the background
  // Set before the handler is installed, because the handler reads it.
  shell_terminal = slave;
  ::signal(SIGUSR1, take_terminal_for_shell);
  // The child makes the same call. Whichever process runs first, the group exists before either
  // relies on it; once the child has called exec this one fails harmlessly.
  setpgid(pid, pid);
  // The pid goes first and the raw wait status second; the constructor and wait_exit read them in
  // that order.
  write_all(status_fd, &pid, sizeof pid);
  int status = 0;
  // Without WUNTRACED, waitpid returns when the program ends, not when it is merely stopped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  write_all(status_fd, &status, sizeof status);
  // Skips the exit handlers and buffered output copied from the test process by fork.
  _exit(0);
}

// Maps a cell's colour back to a number: kDefaultColour for the default, the index for an indexed
// colour, otherwise the first of the sixteen palette entries with the same RGB.
int colour_number(const VTermScreen* screen, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  for (int i = 0; i < 16; ++i) {
    VTermColor entry;
    vterm_color_indexed(&entry, static_cast<uint8_t>(i));
    vterm_screen_convert_color_to_rgb(screen, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green && entry.rgb.blue == colour.rgb.blue)
      return i;
  }
  return 256;  // a colour outside the sixteen we send
}

// Encodes one code point in one to four bytes. For 0x2500 the third branch gives 0xE0|2, 0x80|0x14
// and 0x80|0, that is E2 94 80.
void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

PtySession::PtySession(const std::string& program, const PtyOptions& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int master = -1;
  if (openpty(&master, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  master_ = master;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(master_, &before_);  // the slave's settings, before anyone takes them

  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  // Drops the emulator's answers to terminal queries, so they never reach the program as typed
  // input.
  vterm_output_set_callback(vt_, discard_output, nullptr);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, so it has to outlive the constructor; it also keeps
  // this, so the session must stay at one address.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, PtyCallbacks::settermprop, nullptr, nullptr, PtyCallbacks::pushline, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);  // a screen of its own gives the shell's back
  vterm_screen_reset(screen_, 1);

  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) std::abort();
  ::signal(SIGPIPE, SIG_IGN);
  shell_ = fork();
  if (shell_ == 0) {
    // A master left open here would keep the terminal alive after hang_up closes the session's
    // own.
    close(master_);
    close(status[0]);
    start_in_session(slave_, status[1], program, options);
  }
  // While this process held a write end, the read below would never see end of file if the shell
  // died early.
  close(status[1]);
  status_pipe_ = status[0];
  if (!read_all(status_pipe_, &pid_, sizeof pid_)) std::abort();
  // Started last, when the emulator and descriptors are ready, so the code above could use them
  // without lock_.
  reader_ = std::thread([this] { read_loop(); });
}

PtySession::~PtySession() {
  // A negative status_ means no exit was collected. The program must be ended first, since the
  // shell waits for it and the waitpid below waits for the shell.
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
  }
  waitpid(shell_, nullptr, 0);
  stop_ = true;
  // The thread writes into vt_, so it has to finish before vterm_free.
  reader_.join();
  vterm_free(vt_);
  close(status_pipe_);
  close(slave_);
  if (master_ >= 0) close(master_);
}

// The shell's handler changes the foreground group asynchronously, so this polls until it is no
// longer the program's, whose group id equals pid_. A timeout is not reported.
void PtySession::shell_takes_terminal() {
  kill(shell_, SIGUSR1);
  wait_until([&] { return tcgetpgrp(master_) != pid_; });
}

void PtySession::read_loop() {
  char buf[65536];
  while (!stop_) {
    int fd = master_;
    if (fd < 0 || paused_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    // Polls without the lock, so accessors are not held up while the terminal is quiet, and for at
    // most 10 ms, so stop_ is noticed soon.
    if (poll(&p, 1, 10) <= 0) continue;
    std::lock_guard<std::mutex> guard(lock_);
    // hang_up may have closed the master since it was checked above.
    if (master_ < 0) continue;
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) continue;
    // Screen and output_ are updated under one lock, so a reader never finds a chunk in one but
    // not the other.
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
    output_.append(buf, static_cast<size_t>(n));
  }
}

// Returns once everything written so far is on the emulator's screen: the
// reader only reads under the lock.
void PtySession::drain() {
  // Gives up silently after about two seconds. It returns at once when reading is paused or the
  // terminal is hung up.
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      pollfd p{master_, POLLIN, 0};
      if (master_ < 0 || paused_ || poll(&p, 1, 0) == 0) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Tests the condition at least once, even with a zero timeout. Conditions often call accessors
// that take lock_, so the caller must not hold it.
bool PtySession::wait_until(const std::function<bool()>& condition, Wait timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A negative r searches the whole screen, where rows are joined by newlines, so text wrapped over
// two rows is not found.
bool PtySession::wait_for(std::string_view text, int r, Wait timeout) {
  return wait_until(
      [&] {
        if (r >= 0) return row(r).find(text) != std::string::npos;
        return screen().find(text) != std::string::npos;
      },
      timeout);
}

bool PtySession::wait_for_canonical(bool canonical, Wait timeout) {
  return wait_until([&] { return ((settings().c_lflag & ICANON) != 0) == canonical; }, timeout);
}

bool PtySession::wait_for_line_entry(Wait timeout) {
  return wait_until(
      [&] {
        // One snapshot serves both tests, so they describe the same moment.
        termios t = settings();
        return (t.c_lflag & ECHO) == 0 && t.c_cc[VSUSP] != _POSIX_VDISABLE;
      },
      timeout);
}

std::string PtySession::row(int r) {
  int rows, columns;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int c = 0; c < columns; ++c) text += cell(r, c).text;
  return text;
}

Cell PtySession::cell(int r, int c) {
  std::lock_guard<std::mutex> guard(lock_);
  VTermScreenCell raw{};
  Cell cell;
  // A position outside the screen yields a default Cell.
  if (!vterm_screen_get_cell(screen_, VTermPos{r, c}, &raw)) return cell;
  // A cell can hold a base character followed by combining marks; a zero ends the list.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i]; ++i) append_utf8(cell.text, raw.chars[i]);
  // An empty cell becomes a space, so that later text in the row keeps its place.
  if (cell.text.empty()) cell.text.push_back(' ');
  cell.fg = colour_number(screen_, raw.fg, true);
  cell.bg = colour_number(screen_, raw.bg, false);
  cell.underline = raw.attrs.underline != 0;
  return cell;
}

std::string PtySession::screen() {
  int rows, columns;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int r = 0; r < rows; ++r) text += row(r) + "\n";
  return text;
}

std::string PtySession::output() {
  std::lock_guard<std::mutex> guard(lock_);
  return output_;
}

std::pair<int, int> PtySession::cursor_position() {
  std::lock_guard<std::mutex> guard(lock_);
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

bool PtySession::cursor_visible() {
  std::lock_guard<std::mutex> guard(lock_);
  return cursor_visible_;
}

int PtySession::cursor_shape() {
  std::lock_guard<std::mutex> guard(lock_);
  return cursor_shape_;
}

bool PtySession::cursor_ever_hidden() {
  std::lock_guard<std::mutex> guard(lock_);
  return cursor_hidden_seen_;
}

bool PtySession::title_ever_set() {
  std::lock_guard<std::mutex> guard(lock_);
  return title_seen_;
}

int PtySession::lines_scrolled_off() {
  std::lock_guard<std::mutex> guard(lock_);
  return scrolled_off_;
}

void PtySession::resize(int rows, int columns) {
  std::lock_guard<std::mutex> guard(lock_);
  // The emulator is resized before the program is told, and under the lock, so a redraw for the
  // new size is not parsed at the old one.
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the program hears of it by SIGWINCH
}

// Bytes pass through the terminal's line discipline as keys do, so a Ctrl-C byte raises SIGINT
// while ISIG is on.
void PtySession::type(std::string_view keys) { write_all(master_, keys.data(), keys.size()); }

void PtySession::signal(int sig) { kill(pid_, sig); }

bool PtySession::stopped() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state letter follows the command name, which may itself contain parentheses, hence the
  // last one. In "42 (a) b) T 1" it is at index 8 and the state at 10.
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'T';
}

// Setting master_ to -1 makes read_loop idle, drain return at once and the destructor skip its
// close.
void PtySession::hang_up() {
  std::lock_guard<std::mutex> guard(lock_);
  close(master_);
  master_ = -1;
}

bool PtySession::blocked_in(long syscall) {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  // The file begins with a number only while the process is blocked; the word "running" fails to
  // parse and gives false.
  return in >> number && number == syscall;
}

// While paused, output collects in the kernel until the terminal's buffer is full and a blocking
// write by the program waits.
void PtySession::pause_reading(bool paused) { paused_ = paused; }

termios PtySession::settings() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

// In canonical mode Linux counts only finished lines here, so a half-typed one adds nothing.
size_t PtySession::unread_input() {
  int n = 0;
  return ioctl(slave_, FIONREAD, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
}

std::string PtySession::take_pending_input() {
  // Out of canonical mode an unfinished line can be read too.
  termios now{};
  tcgetattr(slave_, &now);
  termios raw = now;
  raw.c_lflag &= ~ICANON;
  // With VMIN and VTIME at zero, read returns 0 as soon as nothing is left, which ends the loop
  // below.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &raw);
  std::string pending;
  char bytes[256];
  for (ssize_t n; (n = ::read(slave_, bytes, sizeof bytes)) > 0;) pending.append(bytes, static_cast<size_t>(n));
  tcsetattr(slave_, TCSANOW, &now);
  return pending;
}

// Returns the exit code, or 128 plus the signal number, so death by SIGINT (2) gives 130. The pipe
// carries the status once, hence the cached copy. On a timeout it kills the program and returns -1
// without caching, so a later call can still collect the status, 137 for that SIGKILL.
int PtySession::wait_exit(Wait timeout) {
  if (status_ >= 0) return status_;
  pollfd p{status_pipe_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    return -1;
  }
  int raw = 0;
  if (!read_all(status_pipe_, &raw, sizeof raw)) return -1;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  // Puts the program's last output on the screen before the caller looks.
  drain();
  return status_;
}

// Bytes reach the emulator in order, so once this text shows, everything printed before it has
// been processed too.
bool PtySession::print_after(std::string_view text) {
  write_as_other("\r\n");
  write_as_other(text);
  return wait_for(text);
}

// Writing to the slave makes the text appear as output from another process on the same terminal,
// not as input.
void PtySession::write_as_other(std::string_view text) { write_all(slave_, text.data(), text.size()); }

::testing::AssertionResult same_settings(const termios& a, const termios& b) {
  // Line speeds are not compared. The message lists only the flags, so a difference in c_cc alone
  // shows four equal pairs.
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag ||
      std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) != 0)
    return ::testing::AssertionFailure() << std::hex << "iflag " << a.c_iflag << "/" << b.c_iflag << " oflag "
                                         << a.c_oflag << "/" << b.c_oflag << " cflag " << a.c_cflag << "/" << b.c_cflag
                                         << " lflag " << a.c_lflag << "/" << b.c_lflag;
  return ::testing::AssertionSuccess();
}
