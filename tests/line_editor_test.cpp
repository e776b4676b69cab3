// The file-name prompts on a terminal: Tab completion, Ctrl-C, end of input.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "pty_session.hpp"
#include "run_program.hpp"

namespace {

// The dialogue of tanglenote up to the input-file prompt, encoding with key
// 1234 into out.enc and not printing.
void answer_up_to_input_name(PtySession& s) {
  ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
  s.type("a");
  ASSERT_TRUE(s.wait_for("PRESS AN ASTERISK")) << s.screen();
  s.type("b*");
  ASSERT_TRUE(s.wait_for("key number (less than 32768).")) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
  s.type("1234\r");
  ASSERT_TRUE(s.wait_for("a message? ")) << s.screen();
  s.type("e");
  ASSERT_TRUE(s.wait_for("to put the encoded message in a file? (Y or N) ")) << s.screen();
  s.type("y");
  ASSERT_TRUE(s.wait_for("to receive the message.")) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
  s.type("out.enc\r");
  ASSERT_TRUE(s.wait_for("print the encoded message also? (Y or N) ")) << s.screen();
  s.type("n");
  ASSERT_TRUE(s.wait_for("the keyboard (K)? ")) << s.screen();
  s.type("f");
  ASSERT_TRUE(s.wait_for("of the input file.")) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
}

TEST(LineEditor, TabCompletesTheInputFileName) {
  TempDir dir;
  dir.write("unique-name-of-the-input.txt", "hello world\r\nsecond line\r\n");
  dir.write("other.txt", "not this one\r\n");
  {
    PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
    answer_up_to_input_name(s);
    s.type("uni\t");
    ASSERT_TRUE(s.wait_for("unique-name-of-the-input.txt")) << s.screen();
    s.type("\r");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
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
  PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
  answer_up_to_input_name(s);
  s.type("half-typed\x03");
  EXPECT_EQ(s.wait_exit(), 128 + SIGINT) << s.screen();
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
}

TEST(LineEditor, EndOfInputOnAnEmptyLineIsReported) {
  TempDir dir;
  PtySession s(TANGLENOTE_PATH, {{}, dir.path()});
  answer_up_to_input_name(s);
  s.type("\x04");  // no name: the empty name cannot be opened
  ASSERT_TRUE(s.wait_for("Cannot open !!  Program aborted.")) << s.screen();
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
}

}  // namespace
