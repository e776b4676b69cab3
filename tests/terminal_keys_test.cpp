// Keys at a real (pseudo) terminal: special keys, type-ahead, the terminal's
// editing keys in typed text, and the line the run ends on.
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

class TypedText : public ::testing::TestWithParam<Flavour> {};

// ---- special keys and small terminals --------------------------------------

TEST(Terminal, SpecialKeysAreNotText) {
  TempDir dir;
  PtySession s(TANGLEWORD_PATH, {{}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(
      reach_question(s, {"tangleword", TANGLEWORD_PATH, "TANGLEWORD", "R", "Enter any number less than 32768",
                         "put the cryptogram in a file", "", ""}));
  s.type("y");
  ASSERT_TRUE(s.wait_for("to receive the cryptogram.")) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
  s.type("puzzle.txt\r");
  ASSERT_TRUE(s.wait_for("print the cryptogram also")) << s.screen();
  s.type("n");
  ASSERT_TRUE(s.wait_for("the keyboard (K)? ")) << s.screen();
  s.type("k");
  ASSERT_TRUE(s.wait_for("the keyboard (K)? k")) << s.screen();
  s.type("AB\033[A\033OP\033xC");  // an arrow, F1, Alt-x
  ASSERT_TRUE(s.wait_for("ABC")) << s.screen();
  s.type("\033");  // Esc on its own, nothing after it: a byte of text
  std::this_thread::sleep_for(100ms);
  s.type("\r\x1a");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(s.wait_for("\nABC^[ ")) << s.screen();  // nothing of the keys shown

  dir.write("in.txt", "ABC\033\r\n");
  EXPECT_EQ(dir.read("puzzle.txt"), pipe_result(kTangleword, dir, "ab*R1234\nn"));
}

TEST(Terminal, AltKeyAnswersNothing) {
  TempDir dir;
  dir.write("in.txt", "Some text.\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_question(s, kTanglenote));
  if (HasFatalFailure()) return;
  s.type("\033d");  // Alt-d: neither Esc nor 'd' answers
  s.type("e");
  ASSERT_TRUE(s.wait_for("a message? e")) << s.screen();
  s.type("1234\rn");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

TEST(Terminal, TypeAheadIsKeptAcrossModeChanges) {
  TempDir dir;
  dir.write("in.txt", "Typed ahead.\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(start_display(s));
  // The key (a digit erased), the answers and the key again before the banner shows.
  s.type(
      "*9\x7f"
      "1234\re1234\rn");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(s.wait_for("Do you want to encode (E), or decode (D) a message? e")) << s.screen();
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

// ---- typed text: the terminal's editing keys, the end of the run ------------

// The dialogue with no arguments up to typed text, the result going to
// out.txt only, with key or seed 1234.
void reach_typed_text(PtySession& s, const Flavour& f) {
  ASSERT_NO_FATAL_FAILURE(reach_line_entry(s, f));
  s.type("1234\r");
  if (std::string_view(f.name) == "tanglenote") {
    ASSERT_TRUE(s.wait_for(f.question)) << s.screen();
    s.type("e");
    ASSERT_TRUE(s.wait_for("Type the key number again to confirm it.")) << s.screen();
    s.type("1234\r");
  }
  ASSERT_TRUE(s.wait_for("in a file? (Y or N) ")) << s.screen();
  s.type("y");
  ASSERT_TRUE(s.wait_for("to receive the ")) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
  s.type("out.txt\r");
  ASSERT_TRUE(s.wait_for("also? (Y or N) ")) << s.screen();
  s.type("n");
  ASSERT_TRUE(s.wait_for("the keyboard (K)? ")) << s.screen();
  s.type("k");
  ASSERT_TRUE(s.wait_for("the keyboard (K)? k")) << s.screen();
}

struct Edit {
  const char* typed;   // the keys of one line, before its Enter
  const char* stored;  // the line they leave, which is also what the row shows
};

// The pseudo-terminal's settings are the usual ones: DEL erases, Ctrl-U
// kills, Ctrl-W erases a word.
const Edit kEdits[] = {
    {"Helx\x7flo", "Hello"},
    {"Helx\blo", "Hello"},  // BS is the same Backspace
    {"junk here\x15Hello", "Hello"},
    {"Hello wrold\x17world", "Hello world"},
    {"Hello wrold  \x17world", "Hello world"},     // the blanks after the word go with it,
    {"Hello, wrold!\x17world!", "Hello, world!"},  // and what follows it
    {"\x7f\x15\x17Hello", "Hello"},                // nothing to erase yet
    {"Hel\x01\x7flo", "Hello"},                    // ^A took two columns
    {"Hel\t\x7flo", "Hello"},                      // so did the tab, up to column 8
    {"caf\xc3\xa9\x7f"
     "e",
     "cafe"},  // one Backspace takes both bytes
    {"ab\xe4\xb8\xad\x7f"
     "c",
     "abc"},  // and two columns of a wide character
};

TEST_P(TypedText, EditingKeysEditTypedTextAndItsEcho) {
  const Flavour& f = GetParam();
  TempDir dir;
  PtyOptions options{{}, dir.path()};
  options.lang = "C.UTF-8";
  PtySession s(f.path, options);
  ASSERT_NO_FATAL_FAILURE(reach_typed_text(s, f));
  if (HasFatalFailure()) return;
  std::string text;
  for (const Edit& e : kEdits) {
    s.type(e.typed);
    std::string want = e.stored + std::string(80 - std::strlen(e.stored), ' ');
    EXPECT_TRUE(s.wait_until([&] {
      auto [row, column] = s.cursor_position();
      return s.row(row) == want && column == static_cast<int>(std::strlen(e.stored));
    })) << e.stored
        << "\n"
        << s.screen();
    s.type("\r");
    text += e.stored + std::string("\r\n");
  }
  s.type("\x1a");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  dir.write("in.txt", text);
  EXPECT_EQ(dir.read("out.txt"), pipe_result(f, dir, scripted_keys(f)));
}

// However the run ends, the shell's next output starts a line of its own,
// and a run that ended on a line end adds no empty line.
struct LastLine {
  const char* name;
  const char* typed;  // at the keyboard, the last thing before the end
  int sig;            // then sent; 0 for none
  int status;
};

const LastLine kLastLines[] = {
    {"CtrlZAfterWholeLine", "Hello\r\x1a", 0, 0}, {"CtrlZMidLine", "Hello\x1a", 0, 0},
    {"CtrlDAfterWholeLine", "Hello\r\x04", 0, 0},  // the terminal's end-of-file key
    {"CtrlDMidLine", "Hello\x04", 0, 0},          {"SignalMidLine", "Hello", SIGTERM, 143},
};

TEST_P(TypedText, TheRunEndsOnAFreshLine) {
  const Flavour& f = GetParam();
  for (const LastLine& end : kLastLines) {
    SCOPED_TRACE(end.name);
    TempDir dir;
    PtySession s(f.path, {{}, dir.path()});
    ASSERT_NO_FATAL_FAILURE(reach_typed_text(s, f));
    if (HasFatalFailure()) return;
    s.type(end.typed);
    if (end.sig) {
      ASSERT_TRUE(s.wait_for("Hello")) << s.screen();
      s.signal(end.sig);
    }
    EXPECT_EQ(s.wait_exit(), end.status) << s.screen();
    auto [row, column] = s.cursor_position();
    EXPECT_EQ(column, 0) << s.screen();
    // A normal end of tangleword's dialogue adds the note of its seed.
    int last = row - 1;
    for (int r = last; end.status == 0 && r >= 0; --r)
      if (s.row(r).rfind("Note: this puzzle's seed", 0) == 0) last = r - 1;
    EXPECT_EQ(s.row(last).substr(0, 6), "Hello ") << s.screen();
  }
}

// The terminal's end-of-file key ends the text as Ctrl-Z does, an unfinished
// line kept as Ctrl-Z keeps it, and a line before the text says so; no 0x04 byte is stored.
TEST_P(TypedText, CtrlDEndsTheTextAsCtrlZDoes) {
  const Flavour& f = GetParam();
  std::string results[2];
  const char* ends[2] = {"\x1a", "\x04"};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    PtySession s(f.path, {{}, dir.path()});
    ASSERT_NO_FATAL_FAILURE(reach_typed_text(s, f));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(s.wait_for("Ctrl-Z or Ctrl-D ends the text.")) << s.screen();
    s.type(std::string("First line\rhalf a line") + ends[i]);
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
    results[i] = dir.read("out.txt");
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[1].find('\x04'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Both, TypedText, ::testing::Values(kTanglenote, kTangleword), flavour_name);

}  // namespace
