// The file-name prompts on a real (pseudo-)terminal: Tab completion, Ctrl-C.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "run_program.hpp"

namespace {

// One program on the slave side of a pseudo-terminal, driven from the master.
class PtyRun {
 public:
  PtyRun(const std::string& program, const std::filesystem::path& cwd) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    tcgetattr(master_, &start_settings_);
  }
  ~PtyRun() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0; }

  // Reads until the text has appeared since the last call, or times out.
  bool wait_for(const std::string& text, int seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return false;
    }
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }

  void send(const std::string& keys) {
    ssize_t n = write(master_, keys.data(), keys.size());
    ASSERT_EQ(n, static_cast<ssize_t>(keys.size()));
  }

  // The exit status, or 128 + signal, after reading what is left.
  int finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int st;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
      }
      read_some(50);
    }
    return -1;
  }

  // The terminal's settings now equal those it had before the program began.
  bool settings_restored() const {
    termios now{};
    tcgetattr(master_, &now);
    return now.c_lflag == start_settings_.c_lflag && now.c_iflag == start_settings_.c_iflag &&
           now.c_oflag == start_settings_.c_oflag;
  }

  const std::string& output() const { return output_; }

 private:
  // False when the program's side has closed.
  bool read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return true;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;          // known once finish has seen the exit
  std::string output_;       // everything the program wrote
  size_t seen_ = 0;          // where the next wait_for starts looking
  termios start_settings_{};
};

// The dialogue of tanglenote up to the input-file prompt, encoding with key
// 1234 into out.enc and not printing.
void answer_up_to_input_name(PtyRun& run) {
  ASSERT_TRUE(run.wait_for("Press any key to continue."));
  run.send("a");
  ASSERT_TRUE(run.wait_for("PRESS AN ASTERISK"));
  run.send("b");
  run.send("*");
  ASSERT_TRUE(run.wait_for("key number (less than 32768)."));
  run.send("1234\r");
  ASSERT_TRUE(run.wait_for("a message? "));
  run.send("e");
  ASSERT_TRUE(run.wait_for("(Y or N) "));
  run.send("y");
  ASSERT_TRUE(run.wait_for("to receive the message."));
  run.send("out.enc\r");
  ASSERT_TRUE(run.wait_for("also? (Y or N) "));
  run.send("n");
  ASSERT_TRUE(run.wait_for("the keyboard (K)? "));
  run.send("f");
  ASSERT_TRUE(run.wait_for("of the input file."));
}

TEST(LineEditor, TabCompletesTheInputFileName) {
  TempDir dir;
  dir.write("unique-name-of-the-input.txt", "hello world\r\nsecond line\r\n");
  dir.write("other.txt", "not this one\r\n");
  {
    PtyRun run(TANGLENOTE_PATH, dir.path());
    ASSERT_TRUE(run.started());
    answer_up_to_input_name(run);
    run.send("uni\t");
    ASSERT_TRUE(run.wait_for("unique-name-of-the-input.txt")) << run.output();
    run.send("\r");
    EXPECT_EQ(run.finish(), 0) << run.output();
  }
  // The same text encoded with the same key over a pipe, the file named directly.
  RunResult reference = run_program(
      TANGLENOTE_PATH,
      {{"unique-name-of-the-input.txt", "reference.enc"}, "ab*1234\nen", dir.path(), ""});
  ASSERT_EQ(reference.status, 0) << reference.console;
  EXPECT_EQ(dir.read("out.enc"), dir.read("reference.enc"));
  EXPECT_EQ(dir.read("out.enc").size(), std::string("hello world\r\nsecond line\r\n\x1a").size());
}

TEST(LineEditor, CtrlCAtTheFileNameEndsTheRunAndRestoresTheTerminal) {
  TempDir dir;
  PtyRun run(TANGLENOTE_PATH, dir.path());
  ASSERT_TRUE(run.started());
  answer_up_to_input_name(run);
  run.send("half-typed\x03");
  EXPECT_EQ(run.finish(), 128 + SIGINT) << run.output();
  EXPECT_TRUE(run.settings_restored());
}

TEST(LineEditor, EndOfInputOnAnEmptyLineIsReported) {
  TempDir dir;
  PtyRun run(TANGLENOTE_PATH, dir.path());
  ASSERT_TRUE(run.started());
  answer_up_to_input_name(run);
  run.send("\x04");  // no name: the empty name cannot be opened
  ASSERT_TRUE(run.wait_for("Cannot open !!  Program aborted."));
  EXPECT_EQ(run.finish(), 1);
  EXPECT_TRUE(run.settings_restored());
}

}  // namespace
