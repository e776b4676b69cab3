// Every way a run ends on a real (pseudo) terminal: signals, hang-ups,
// crashes, stops and the spooler; the terminal is restored each time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.hpp"
#include "run_program.hpp"
#include "terminal_flows.hpp"

namespace {

using namespace std::chrono_literals;

class Endings : public ::testing::TestWithParam<Flavour> {};

// ---- every way out ---------------------------------------------------------

enum class Stage { kNoticePage, kStartPage, kDisplay, kAfterBanner, kLineEntry, kQuestion };

struct WayOut {
  const char* name;
  Stage stage;       // where the program is when it is ended
  const char* keys;  // typed there, when not a signal; nullptr: the flavour's typed rest
  int sig;           // sent there from outside; 0 for none
  bool missing_input;
  int status;
};

// A sanitizer's handler reports a crash, then aborts.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr int kCrashStatus = kSanitized ? 128 + SIGABRT : 128 + SIGSEGV;

const WayOut kWaysOut[] = {
    {"NormalEnd", Stage::kQuestion, nullptr, 0, false, 0},
    {"Abort", Stage::kQuestion, nullptr, 0, true, 1},
    // The terminal's interrupt and quit keys end the run at every wait.
    {"CtrlCOnNoticePage", Stage::kNoticePage, "\x03", 0, false, 130},
    {"CtrlCOnStartPage", Stage::kStartPage, "\x03", 0, false, 130},
    {"CtrlCInDisplay", Stage::kDisplay, "\x03", 0, false, 130},
    {"CtrlCAfterBanner", Stage::kAfterBanner, "\x03", 0, false, 130},  // tangleword: the seed wait
    {"CtrlCInLineEntry", Stage::kLineEntry, "\x03", 0, false, 130},
    {"CtrlCAtQuestion", Stage::kQuestion, "\x03", 0, false, 130},
    {"CtrlBackslashInDisplay", Stage::kDisplay, "\x1c", 0, false, 131},
    {"CtrlBackslashAtQuestion", Stage::kQuestion, "\x1c", 0, false, 131},
    {"Sigint", Stage::kDisplay, "", SIGINT, false, 130},
    {"Sigterm", Stage::kDisplay, "", SIGTERM, false, 143},
    {"SigtermInLineEntry", Stage::kLineEntry, "", SIGTERM, false, 143},
    {"Sighup", Stage::kDisplay, "", SIGHUP, false, 129},
    // Any other signal that ends the program finds the terminal given back.
    {"Sigusr1", Stage::kDisplay, "", SIGUSR1, false, 128 + SIGUSR1},
    {"Sigxcpu", Stage::kQuestion, "", SIGXCPU, false, 128 + SIGXCPU},
    {"Sigsegv", Stage::kDisplay, "", SIGSEGV, false, kCrashStatus},
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class WaysOut : public ::testing::TestWithParam<std::tuple<Flavour, WayOut>> {};

TEST_P(WaysOut, GiveTheTerminalBack) {
  const auto& [f, way] = GetParam();
  TempDir dir;
  dir.write("in.txt", "Some text.\r\n");
  PtySession s(f.path, {{way.missing_input ? "missing.txt" : "in.txt", "out.txt"}, dir.path()});
  switch (way.stage) {
    case Stage::kNoticePage:
      ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
      ASSERT_TRUE(s.wait_for_canonical(false));
      break;
    case Stage::kStartPage:
      ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
      s.type("a");
      ASSERT_TRUE(s.wait_for("PRESS ANY KEY TO START")) << s.screen();
      break;
    case Stage::kDisplay:
      ASSERT_NO_FATAL_FAILURE(start_display(s));
      break;
    case Stage::kAfterBanner:
      ASSERT_NO_FATAL_FAILURE(open_to_banner(s, f));
      break;
    case Stage::kLineEntry:
      ASSERT_NO_FATAL_FAILURE(reach_line_entry(s, f));
      break;
    case Stage::kQuestion:
      ASSERT_NO_FATAL_FAILURE(reach_question(s, f));
      break;
  }
  if (HasFatalFailure()) return;
  if (way.sig) s.signal(way.sig);
  s.type(way.keys ? way.keys : f.typed_rest);
  EXPECT_EQ(s.wait_exit(), way.status) << s.screen();
  if (way.missing_input) {
    EXPECT_TRUE(s.wait_for("Cannot open missing.txt!!  Program aborted."));
  }
  if (kSanitized && way.sig == SIGSEGV) {
    EXPECT_TRUE(s.wait_for("AddressSanitizer")) << s.screen();
  }
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

INSTANTIATE_TEST_SUITE_P(Terminal, WaysOut,
                         ::testing::Combine(::testing::Values(kTanglenote, kTangleword), ::testing::ValuesIn(kWaysOut)),
                         [](const ::testing::TestParamInfo<std::tuple<Flavour, WayOut>>& instance) {
                           return std::string(std::get<0>(instance.param).name) + "_" +
                                  std::get<1>(instance.param).name;
                         });

// A stack overflow leaves no stack for a handler but the one kept for it:
// the terminal, raw when the recursion began, is restored all the same.
TEST(Terminal, AStackOverflowLeavesTheTerminalRestored) {
  PtySession s(DEEP_RECURSION_PATH, {});
  EXPECT_EQ(s.wait_exit(), kCrashStatus) << s.screen();
  EXPECT_TRUE(s.wait_for("deep")) << s.screen();
  if (kSanitized) {
    EXPECT_TRUE(s.wait_for("stack-overflow")) << s.screen();
  }
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

// ---- Ctrl-C while no key is read --------------------------------------------

// Work that reads no key can take long: opening a pipe nobody writes to yet,
// reading one that brings nothing, echoing a long file to a terminal that
// does not keep up. Ctrl-C ends the run there too.
enum class Work { kOpening, kReading, kEchoing };

struct BlockedWork {
  const char* name;
  Work work;
  long syscall;  // where the program waits when Ctrl-C comes
};

const BlockedWork kBlockedWork[] = {
    {"OpeningAPipe", Work::kOpening, SYS_openat},
    {"ReadingAPipe", Work::kReading, SYS_read},
    {"EchoingToASlowTerminal", Work::kEchoing, SYS_writev},
};

void PrintTo(const BlockedWork& w, std::ostream* os) { *os << w.name; }

class CtrlCDuringWork : public ::testing::TestWithParam<BlockedWork> {};

TEST_P(CtrlCDuringWork, EndsTheRun) {
  if (!std::ifstream("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall to see the wait";
  const BlockedWork& w = GetParam();
  TempDir dir;
  std::string input = w.work == Work::kEchoing ? "in.txt" : "in.fifo";
  if (w.work == Work::kEchoing) {
    std::string text;
    while (text.size() < (4u << 20)) text += "A line of text that goes on for a while.\r\n";
    dir.write("in.txt", text);
  } else {
    ASSERT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  }
  PtySession s(TANGLEWORD_PATH, {{input, "out.txt"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_question(s, kTangleword));
  if (HasFatalFailure()) return;
  if (w.work == Work::kEchoing) s.pause_reading(true);
  s.type(kTangleword.typed_rest);
  int writer = -1;
  if (w.work == Work::kReading) {
    // Open once the program waits to read, as a slow writer would.
    ASSERT_TRUE(s.wait_until([&] {
      writer = open((dir / "in.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return writer >= 0;
    }));
    ASSERT_EQ(write(writer, "first line\r\n", 12), 12);
  }
  EXPECT_TRUE(s.wait_until([&] { return s.blocked_in(w.syscall); })) << "not waiting there";
  s.type("\x03");
  s.pause_reading(false);
  EXPECT_EQ(s.wait_exit(), 130) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  if (writer >= 0) close(writer);
}

INSTANTIATE_TEST_SUITE_P(Terminal, CtrlCDuringWork, ::testing::ValuesIn(kBlockedWork),
                         [](const ::testing::TestParamInfo<BlockedWork>& instance) {
                           return std::string(instance.param.name);
                         });

// While the run waits to open a pipe, or for a slow pipe's next line, the
// screen shows the last answer and every line read so far.
TEST(Terminal, TheScreenIsCurrentWhileTheRunWaits) {
  if (!std::ifstream("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall to see the wait";
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
  PtySession s(TANGLEWORD_PATH, {{"in.fifo", "out.txt"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_question(s, kTangleword));
  if (HasFatalFailure()) return;
  s.type("n");
  ASSERT_TRUE(s.wait_until([&] { return s.blocked_in(SYS_openat); })) << "not opening the pipe";
  EXPECT_TRUE(s.wait_for("print the cryptogram also? (Y or N) n")) << s.screen();
  int writer = -1;
  ASSERT_TRUE(s.wait_until([&] {
    writer = open((dir / "in.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return writer >= 0;
  }));
  ASSERT_EQ(write(writer, "first line\r\n", 12), 12);
  ASSERT_TRUE(s.wait_until([&] { return s.blocked_in(SYS_read); })) << "not waiting for the pipe";
  EXPECT_TRUE(s.wait_for("first line")) << s.screen();
  ASSERT_EQ(write(writer, "second line\r\n", 13), 13);
  EXPECT_TRUE(s.wait_for("second line")) << s.screen();
  close(writer);
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
}

// ---- signals and hang-ups mid-text ------------------------------------------

// What out.enc holds of text typed or read with key 1234, before its end marker.
std::string handed_over(const TempDir& dir, const std::string& text) {
  dir.write("in.txt", text);
  std::string whole = pipe_result(kTanglenote, dir, scripted_keys(kTanglenote));
  return whole.substr(0, whole.size() - 1);
}

// Typed text, one whole line and one half typed: the run is ended there.
void type_line_and_a_half(PtySession& s) {
  ASSERT_NO_FATAL_FAILURE(answer_up_to_input_question(s));
  if (::testing::Test::HasFatalFailure()) return;
  s.type("k");
  ASSERT_TRUE(s.wait_for("the keyboard (K)? k")) << s.screen();
  s.type("first line\rhalf");
  ASSERT_TRUE(s.wait_for("half")) << s.screen();
}

TEST(Terminal, SigtermMidTextKeepsWhatWasHandedOver) {
  TempDir dir;
  PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(type_line_and_a_half(s));
  if (HasFatalFailure()) return;
  s.signal(SIGTERM);
  EXPECT_EQ(s.wait_exit(), 143) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  EXPECT_EQ(dir.read("out.enc"), handed_over(dir, "first line\r\n"));
}

TEST(Terminal, HangUpWhileTypingEndsAsSighup) {
  TempDir dir;
  PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(type_line_and_a_half(s));
  if (HasFatalFailure()) return;
  s.hang_up();
  EXPECT_EQ(s.wait_exit(), 129);
  // No more text, no end marker.
  EXPECT_EQ(dir.read("out.enc"), handed_over(dir, "first line\r\n"));
}

TEST(Terminal, SighupIgnoredAtStartStaysIgnored) {
  TempDir dir;
  PtySession s(TANGLENOTE_PATH, {.cwd = dir.path(), .ignored = {SIGHUP}});
  ASSERT_NO_FATAL_FAILURE(start_display(s));
  s.signal(SIGHUP);
  s.type("*");
  ASSERT_TRUE(s.wait_for(kTanglenote.line_prompt)) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
  // A hang-up is then the end of the keys.
  s.hang_up();
  EXPECT_EQ(s.wait_exit(), 1);
}

TEST(Terminal, FileSizeLimitIsAFailedWrite) {
  TempDir dir;
  dir.write("in.txt", std::string(3000, 'x') + "\r\n");
  PtySession s(TANGLEWORD_PATH, {.args = {"in.txt", "out.txt"}, .cwd = dir.path(), .file_size_limit = 1000});
  ASSERT_NO_FATAL_FAILURE(reach_question(s, kTangleword));
  if (HasFatalFailure()) return;
  s.type(kTangleword.typed_rest);
  EXPECT_EQ(s.wait_exit(), 1) << s.screen();
  EXPECT_TRUE(s.wait_for("Cannot write to out.txt!!  Program aborted.")) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

// ---- suspend and resume ------------------------------------------------------

TEST_P(Endings, SuspendOnNoticePageAndResume) {
  PtySession s(GetParam().path, {});
  ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
  ASSERT_TRUE(s.wait_for_canonical(false));
  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "the program did not stop";
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
  EXPECT_TRUE(s.cursor_visible());
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_for_canonical(false)) << "raw mode did not come back";
  s.type("a");
  EXPECT_TRUE(s.wait_for("PRESS ANY KEY TO START ", 13)) << s.screen();
}

// ---- handing the job to the spooler ------------------------------------------

bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

TEST(Terminal, CtrlCWhileTheSpoolerWorksEndsBothAtOnce) {
  // Ctrl-C reaches both; SIGTERM from outside only this program, which stops the spooler.
  // Ctrl-C and Ctrl-\ also drop what the terminal has not shown yet: on a terminal
  // still behind with the text, the restore written at the hand-over goes with it.
  const struct {
    int sig;
    const char* key;  // typed at the terminal; nullptr for the signal from outside
    bool behind;
  } ways[] = {{SIGINT, "\x03", false}, {SIGTERM, nullptr, false}, {SIGINT, "\x03", true}, {SIGQUIT, "\x1c", true}};
  for (const auto& way : ways) {
    SCOPED_TRACE(testing::Message() << strsignal(way.sig) << (way.behind ? ", the terminal behind" : ""));
    TempDir dir;
    std::string text = "To be printed.\r\n";
    // Past what a pty's read side holds (4 KiB), so that the end still waits in
    // the kernel, yet well within all it takes (12 KiB) before a write waits.
    while (way.behind && text.size() < (6u << 10)) text += "To be printed.\r\n";
    dir.write("in.txt", text);
    // A spooler that would take ten minutes, and tells who it is.
    std::string path = dir.printer_path("echo $$ > spooler.pid; exec sleep 600");
    PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path(), 25, 80, path});
    ASSERT_NO_FATAL_FAILURE(reach_question(s, kTanglenote));
    s.pause_reading(way.behind);
    s.type("e1234\ry");  // encoding, the key confirmed, printing too
    ASSERT_TRUE(s.wait_until([&] { return dir.read("spooler.pid").size() > 1; })) << s.screen();
    ASSERT_TRUE(s.wait_for_canonical(true)) << "the terminal was not given back for the hand-over";
    if (way.key)
      s.type(way.key);
    else
      s.signal(way.sig);
    s.pause_reading(false);
    EXPECT_EQ(s.wait_exit(), 128 + way.sig) << s.screen();
    ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
    pid_t spooler = std::stoi(dir.read("spooler.pid"));
    EXPECT_TRUE(s.wait_until([&] { return gone(spooler); })) << "the spooler runs on";
    EXPECT_EQ(dir.read("out.enc").back(), '\x1a');  // the file was done before the hand-over
  }
}

// The keys come from the terminal: the terminal named as the input file is
// refused, by any of its names.
TEST(Terminal, TheTerminalAsTheInputFileIsRefused) {
  for (const char* name : {"/dev/stdin", "/dev/tty"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    PtySession s(TANGLEWORD_PATH, {{name, "out.txt"}, dir.path()});
    ASSERT_NO_FATAL_FAILURE(reach_question(s, kTangleword));
    s.type("n");
    EXPECT_TRUE(s.wait_for("The input file is the keyboard input!!  Program aborted.")) << s.screen();
    EXPECT_EQ(s.wait_exit(), 1);
    ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  }
}

INSTANTIATE_TEST_SUITE_P(Both, Endings, ::testing::Values(kTanglenote, kTangleword), flavour_name);

}  // namespace
