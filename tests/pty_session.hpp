#pragma once
// Runs a real program in a pseudo-terminal and reads what a person would see
// back through a terminal emulator: cells, colours, cursor and settings.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

// Colours as the terminal numbers them (SGR 30-37 and 40-47); +8 for 90-97.
enum Ansi { kBlack, kRed, kGreen, kYellow, kBlue, kMagenta, kCyan, kWhite, kBright };
constexpr int kDefaultColour = -1;

struct Cell {
  std::string text;         // the character in UTF-8; " " for an empty cell
  int fg = kDefaultColour;  // 0-15 as above, or kDefaultColour
  int bg = kDefaultColour;
  bool underline = false;
};

struct PtyOptions {
  std::vector<std::string> args = {};  // after the program's name
  std::filesystem::path cwd = {};      // working directory; empty for the current one
  int rows = 25;
  int columns = 80;
  std::string path = {};                                 // PATH for the program; empty keeps ours
  std::string lang = "C.UTF-8";                          // LANG, with LC_ALL and LC_CTYPE unset; empty keeps ours
  const char* term = "xterm-256color";                   // TERM for the program; nullptr leaves it unset
  std::vector<std::string> env = {};                     // NAME=value for the program, over the above
  std::vector<int> ignored = {};                         // signals the program starts with ignored, as under nohup
  std::optional<size_t> file_size_limit = std::nullopt;  // the largest file it may write
  std::filesystem::path stdin_file = {};                 // standard input from this file, not the terminal
};

using Wait = std::chrono::milliseconds;
constexpr Wait kWait{4000};  // long enough for a loaded machine, short for a hang

class PtySession {
 public:
  PtySession(const std::string& program, const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Polls until the condition holds; false after the timeout.
  bool wait_until(const std::function<bool()>& condition, Wait timeout = kWait);
  // Waits until the text stands on the row (on any row when row < 0).
  bool wait_for(std::string_view text, int row = -1, Wait timeout = kWait);
  // Waits until the terminal is (or is not) in canonical mode.
  bool wait_for_canonical(bool canonical, Wait timeout = kWait);
  // Waits until a line entry (the line editor, or a hidden one) has the
  // terminal: no echo by the terminal, but its suspend key, which single-key
  // reading turns off.
  bool wait_for_line_entry(Wait timeout = kWait);

  std::string row(int r);
  Cell cell(int r, int c);
  std::string screen();  // every row, for failure messages
  std::string output();  // every byte the program wrote to the terminal so far
  // Returns once everything written so far is on the emulator's screen.
  void drain();
  bool cursor_visible();
  std::pair<int, int> cursor_position();  // row, column
  int cursor_shape();                     // VTERM_PROP_CURSORSHAPE_*
  bool cursor_ever_hidden();              // since the start
  bool title_ever_set();
  int lines_scrolled_off();  // lines pushed off the top since the start

  // Gives the terminal a new size, as a window resized by its user.
  void resize(int rows, int columns);

  void type(std::string_view keys);  // as typed at the keyboard
  void signal(int sig);              // to the program
  // The program's parent takes the terminal, as a shell does once another
  // process of a foreground pipeline has died of Ctrl-C: the program is left
  // in the background, where touching the terminal's settings stops it.
  void shell_takes_terminal();
  // Closes the terminal's far end, as a dropped connection does; the screen
  // then stays as it was.
  void hang_up();
  // Whether the program is blocked in this system call now (SYS_openat, ...).
  bool blocked_in(long syscall);
  // Stops reading what the program writes, as a terminal that does not keep
  // up; its writes block once the terminal's buffer is full.
  void pause_reading(bool paused);
  pid_t pid() const { return pid_; }
  bool stopped() const;      // the program is stopped, by SIGTSTP or the like
  termios settings() const;  // the terminal's settings now
  const termios& settings_before() const { return before_; }

  // The exit status (128 + signal when killed by one), once all output is on
  // the screen; -1 when the program did not end in time (it is then killed).
  int wait_exit(Wait timeout = kWait);
  // Reads what was typed and is still in the terminal's input queue, as the
  // next program (a shell) would get it.
  std::string take_pending_input();
  // How many typed bytes the program has not read yet, leaving them there.
  size_t unread_input();
  // Writes a line to the terminal as the next program would, waits for it to show.
  bool print_after(std::string_view text);
  // Writes to the terminal as another program (a shell) would.
  void write_as_other(std::string_view text);

 private:
  void read_loop();

  std::atomic<int> master_{-1};  // -1 once hung up
  int slave_ = -1;               // kept open so the terminal outlives the program
  int status_pipe_ = -1;         // the program's wait status, from its parent
  pid_t pid_ = -1;               // the program
  pid_t shell_ = -1;             // its parent, the session leader, as a shell would be
  int status_ = -1;
  termios before_{};
  std::mutex lock_;  // guards the emulator and the reads feeding it
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  bool cursor_hidden_seen_ = false;
  bool title_seen_ = false;
  int scrolled_off_ = 0;
  std::string output_;  // every byte read from the terminal
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::thread reader_;

  friend struct PtyCallbacks;
};

// Compares the parts of two settings that a program can change.
::testing::AssertionResult same_settings(const termios& a, const termios& b);
