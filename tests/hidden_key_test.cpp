// The key number typed at a real (pseudo) terminal: a secret, never shown.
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

// ---- the key number: a secret ---------------------------------------------

// Up to the hidden entry of the key, checked in the terminal's settings.
void reach_hidden_key(PtySession& s) {
  ASSERT_NO_FATAL_FAILURE(reach_line_entry(s, kTanglenote));
  ASSERT_TRUE(s.wait_until([&] {
    termios t = s.settings();
    return (t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
  })) << "the key entry echoes";
}

TEST(HiddenKey, IsNotShownEditsAndIsConfirmed) {
  TempDir dir;
  dir.write("in.txt", "Secret text.\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_hidden_key(s));
  if (HasFatalFailure()) return;
  s.type(
      "98\x7f\x7f"
      "5678\x15"
      "12x\x7f"
      "34\r");  // the terminal's editing: 1234
  ASSERT_TRUE(s.wait_for(kTanglenote.question)) << s.screen();
  for (const char* digits : {"98", "5678", "12", "34"})
    EXPECT_EQ(s.screen().find(digits), std::string::npos) << s.screen();
  // Enter moved to the next line: the question stands below an empty row.
  auto [row, column] = s.cursor_position();
  EXPECT_NE(s.row(row - 2).find("(less than 32768)."), std::string::npos) << s.screen();
  EXPECT_EQ(s.row(row - 1), std::string(80, ' ')) << s.screen();
  s.type("e");
  ASSERT_TRUE(s.wait_for("Type the key number again to confirm it.")) << s.screen();
  ASSERT_TRUE(s.wait_for_canonical(true));
  s.type("01234\r");  // the same number
  ASSERT_TRUE(s.wait_for("print the encoded message also? (Y or N) ")) << s.screen();
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

// At a terminal a key or confirmation that is no number is refused on a
// line of its own and asked again: "12O4" is never key 12, "secret" never 0.
TEST(HiddenKey, AKeyThatIsNoNumberIsAskedAgain) {
  TempDir dir;
  dir.write("in.txt", "Secret text.\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_hidden_key(s));
  if (HasFatalFailure()) return;
  const char* refused = "The key is a whole number, such as 1234 or -17.";
  int refusals = 0;
  for (const char* wrong : {"secret\r", "12O4\r", "\r", "1e3\r"}) {
    s.type(wrong);
    ++refusals;
    ASSERT_TRUE(s.wait_until([&] { return count_of(s.screen(), refused) == refusals; })) << s.screen();
  }
  EXPECT_EQ(count_of(s.screen(), "Enter your encode/decode key number"), refusals + 1) << s.screen();
  s.type("1234\re");
  ASSERT_TRUE(s.wait_for("Type the key number again to confirm it.")) << s.screen();
  ASSERT_TRUE(s.wait_for_canonical(true));
  s.type("one two\r");
  ASSERT_TRUE(s.wait_until([&] { return count_of(s.screen(), refused) == refusals + 1; })) << s.screen();
  EXPECT_EQ(count_of(s.screen(), "Type the key number again to confirm it."), 2) << s.screen();
  s.type(" 1234\r");
  ASSERT_TRUE(s.wait_for("print the encoded message also? (Y or N) ")) << s.screen();
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

TEST(HiddenKey, TwoDifferentKeysAbortBeforeAnythingIsOpened) {
  TempDir dir;
  dir.write("in.txt", "Secret text.\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_hidden_key(s));
  if (HasFatalFailure()) return;
  s.type("1234\re");
  ASSERT_TRUE(s.wait_for("Type the key number again to confirm it.")) << s.screen();
  s.type("1243\r");
  ASSERT_TRUE(s.wait_for("The two key numbers differ!!  Program aborted.")) << s.screen();
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.enc"));
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

// The end-of-file key on an empty entry is the end of the keys, as at a
// file-name prompt: never a key 0 taken in silence, confirmed by another.
TEST(HiddenKey, CtrlDOnAnEmptyEntryEndsTheRun) {
  for (bool confirming : {false, true}) {
    SCOPED_TRACE(confirming ? "at the confirmation" : "at the key");
    TempDir dir;
    dir.write("in.txt", "Secret text.\r\n");
    PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});
    ASSERT_NO_FATAL_FAILURE(reach_hidden_key(s));
    if (HasFatalFailure()) return;
    if (confirming) {
      s.type("1234\re");
      ASSERT_TRUE(s.wait_for("Type the key number again to confirm it.")) << s.screen();
      ASSERT_TRUE(s.wait_for_canonical(true));
    }
    s.type("\x04");
    ASSERT_TRUE(s.wait_for("Keyboard input ended!!  Program aborted.")) << s.screen();
    EXPECT_EQ(s.wait_exit(), 1) << s.screen();
    EXPECT_FALSE(std::filesystem::exists(dir / "out.enc"));
    ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  }
}

TEST(HiddenKey, DecodingAsksForTheKeyOnce) {
  TempDir dir;
  dir.write("in.txt", "Secret text.\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.dec"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_hidden_key(s));
  if (HasFatalFailure()) return;
  s.type("1234\rd");
  ASSERT_TRUE(s.wait_for("print the decoded message also? (Y or N) ")) << s.screen();
  EXPECT_EQ(s.screen().find("confirm"), std::string::npos);
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
}

// A stop drops what was typed: after the resume the prompt comes again and
// the entry starts empty, in the same hidden settings.
TEST(HiddenKey, SuspendStartsTheEntryAgain) {
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "Ctrl-Z typed" : "SIGTSTP from outside");
    TempDir dir;
    dir.write("in.txt", "Secret text.\r\n");
    PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});
    ASSERT_NO_FATAL_FAILURE(reach_hidden_key(s));
    if (HasFatalFailure()) return;
    termios hidden = s.settings();
    s.type("99");
    if (typed)
      s.type("\x1a");
    else
      s.signal(SIGTSTP);
    ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "the program did not stop";
    EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return count_of(s.screen(), "Enter your encode/decode key number") == 2; }))
        << s.screen();
    EXPECT_TRUE(same_settings(hidden, s.settings()));
    s.type("1234\r" + std::string(kTanglenote.typed_rest));
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
    EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
  }
}

}  // namespace

namespace {

// A key cut short by a signal or a stop, in the dialogue and in batch mode's
// prompt on the terminal: none of its digits is left for the shell to read.
TEST(HiddenKey, DigitsTypedBeforeASignalNeverReachTheShell) {
  struct Way {
    const char* name;
    int sig;
    bool stops;  // the program stops: the queue is looked at while it is stopped
  };
  const Way ways[] = {
      {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false},  {"SIGQUIT", SIGQUIT, false},
      {"SIGUSR1", SIGUSR1, false}, {"SIGTSTP", SIGTSTP, true},
  };
  for (bool batch : {false, true}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(batch ? "batch " : "dialogue ") + way.name);
      TempDir dir;
      dir.write("in.txt", "Secret text.\r\n");
      std::vector<std::string> args = {"in.txt", "out.enc"};
      if (batch) args.insert(args.begin(), "-e");
      PtySession s(TANGLENOTE_PATH, {args, dir.path()});
      if (batch) {
        ASSERT_TRUE(s.wait_for("Enter your encode/decode key number")) << s.screen();
        ASSERT_TRUE(s.wait_until([&] { return !(s.settings().c_lflag & ECHO); }));
      } else {
        ASSERT_NO_FATAL_FAILURE(reach_hidden_key(s));
      }
      s.type("4711");
      std::this_thread::sleep_for(100ms);  // the digits are in the terminal's queue
      s.signal(way.sig);
      if (way.stops)
        ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "the program did not stop";
      else
        EXPECT_EQ(s.wait_exit(), 128 + way.sig) << s.screen();
      EXPECT_EQ(s.take_pending_input(), "");
      EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
      if (way.stops) s.signal(SIGKILL);
    }
  }
}

}  // namespace
