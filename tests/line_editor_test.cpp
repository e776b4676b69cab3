// The file-name prompts' line editor at a real (pseudo) terminal.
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

// ---- the line editor of the file-name prompts ------------------------------

// As answer_up_to_input_question, then to the input-file prompt.
void answer_up_to_input_name(PtySession& s) {
  ASSERT_NO_FATAL_FAILURE(answer_up_to_input_question(s));
  if (::testing::Test::HasFatalFailure()) return;
  s.type("f");
  ASSERT_TRUE(s.wait_for("of the input file.")) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
}

TEST(LineEditor, TabCompletesTheInputFileName) {
  TempDir dir;
  std::filesystem::create_directory(dir / "a folder");
  dir.write("a folder/unique name (of the input).txt", "hello world\r\nsecond line\r\n");
  dir.write("a folder/other.txt", "not this one\r\n");
  dir.write("another.txt", "not this one\r\n");
  {
    PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
    ASSERT_NO_FATAL_FAILURE(answer_up_to_input_name(s));
    s.type("a \t");  // the folder, with its '/'
    ASSERT_TRUE(s.wait_for("a folder/")) << s.screen();
    s.type("uni\t");  // the name as it is on disk, blanks and all
    ASSERT_TRUE(s.wait_for("a folder/unique name (of the input).txt")) << s.screen();
    s.type("\r");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  }
  // The same text encoded with the same key over a pipe, the file named directly.
  RunResult reference = run_program(
      TANGLENOTE_PATH, {{"a folder/unique name (of the input).txt", "reference.enc"}, "ab*1234\nen", dir.path(), ""});
  ASSERT_EQ(reference.status, 0) << reference.console;
  EXPECT_EQ(dir.read("out.enc"), dir.read("reference.enc"));
  EXPECT_EQ(dir.read("out.enc").size(), std::string("hello world\r\nsecond line\r\n\x1a").size());
}

TEST(LineEditor, CtrlCAtTheFileNameEndsTheRunAndRestoresTheTerminal) {
  TempDir dir;
  PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(answer_up_to_input_name(s));
  s.type("half-typed\x03");
  EXPECT_EQ(s.wait_exit(), 128 + SIGINT) << s.screen();
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
  EXPECT_EQ(s.cursor_position().second, 0) << "the shell's prompt would follow the ^C\n" << s.screen();
}

TEST(LineEditor, EndOfInputOnAnEmptyLineEndsTheRun) {
  TempDir dir;
  dir.write("out.enc", "kept");
  PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(answer_up_to_input_name(s));
  s.type("\x04");  // Ctrl-D: the end of the keys, where a name was wanted
  ASSERT_TRUE(s.wait_for("Keyboard input ended!!  Program aborted.")) << s.screen();
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
  EXPECT_EQ(dir.read("out.enc"), "kept");
}

// A name typed at a terminal that begins with "~/" is in the home directory,
// Tab completing there too.
TEST(LineEditor, HomeDirectoryNames) {
  TempDir dir;
  std::filesystem::create_directories(dir / "home" / "notes");
  dir.write("home/notes/day one.txt", "hello\r\n");
  PtySession s(TANGLENOTE_PATH, {.cwd = dir.path(), .env = {"HOME=" + (dir / "home").string()}});
  ASSERT_NO_FATAL_FAILURE(answer_up_to_input_name(s));
  if (HasFatalFailure()) return;
  s.type("~/notes/da\t");
  ASSERT_TRUE(s.wait_for("~/notes/day one.txt")) << s.screen();
  s.type("\r");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  dir.write("in.txt", "hello\r\n");
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

// Where the editor cannot pass every byte, the terminal's own line editing
// takes the name as typed.
TEST(LineEditor, NonAsciiNameInAnotherLocale) {
  TempDir dir;
  dir.write("caf\xc3\xa9 \xe9.txt", "hello\r\n");  // UTF-8, then a Latin-1 byte
  PtySession s(TANGLENOTE_PATH, {.cwd = dir.path(), .lang = "C"});
  ASSERT_NO_FATAL_FAILURE(start_display(s));
  s.type("*1234\re1234\ryout.enc\rnf");  // typed ahead, up to the input name
  ASSERT_TRUE(s.wait_for("of the input file.")) << s.screen();
  ASSERT_TRUE(s.wait_for_canonical(true));
  s.type("caf\xc3\xa9 \xe9.txt\r");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(s.wait_for("out.enc")) << "the typed-ahead name is not shown";
  dir.write("in.txt", "hello\r\n");
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

TEST(LineEditor, ResumeRedrawsTheLine) {
  TempDir dir;
  dir.write("half-name.txt", "hello\r\n");
  PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(answer_up_to_input_name(s));
  if (HasFatalFailure()) return;
  s.type("half");
  ASSERT_TRUE(s.wait_for("half")) << s.screen();
  s.type("\x1a");  // the terminal's suspend key, on in the line editor
  ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "the program did not stop";
  s.write_as_other("\r\n[1]+  Stopped\r\n$ fg\r\ntanglenote\r\n");  // as a shell would
  s.signal(SIGCONT);
  auto redrawn = [&] {
    for (int r = 0; r + 1 < 25; ++r)
      if (s.row(r).rfind("tanglenote", 0) == 0 && s.row(r + 1).rfind("half ", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(s.wait_until(redrawn)) << s.screen();
  s.type("-name.txt\r");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  dir.write("in.txt", "hello\r\n");
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

TEST(LineEditor, UnknownTerminalTypeGivesNoWarning) {
  TempDir dir;
  dir.write("in.txt", "Some text.\r\n");
  PtySession s(TANGLENOTE_PATH, {.args = {"in.txt", "out.enc"}, .cwd = dir.path(), .term = "tangle-unknown"});
  ASSERT_NO_FATAL_FAILURE(reach_question(s, kTanglenote));
  if (HasFatalFailure()) return;
  EXPECT_EQ(s.screen().find("tangle-unknown"), std::string::npos) << s.screen();
  EXPECT_EQ(s.screen().find("dumb"), std::string::npos) << s.screen();
  s.type(kTanglenote.typed_rest);
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

}  // namespace
