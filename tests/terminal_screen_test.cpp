// Both programs' screens on a real (pseudo) terminal, as a person sees them:
// cells, colours and clipping, through a terminal emulator.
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

// The fixture holds nothing: a test written with TEST_P runs once for each Flavour in the
// instantiation at the end, taking the program's path, question and typed answers from GetParam().
// Every run builds its own TempDir and PtySession, so no files or terminal state pass between
// them.
class Screens : public ::testing::TestWithParam<Flavour> {};

// Follows one run from the notice to the exit. Each key is sent only once the screen it answers
// has appeared, so the waits also fix the order in which the screens must come.
TEST(Terminal, TanglenoteScreensColoursAndDialogue) {
  TempDir dir;
  dir.write("in.txt", "Hello, terminal!\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path()});

  // The second argument is a row counted from 0, so 24 is the last of 25 rows. The prompt sits
  // below the rest of the notice, which makes it the one to wait for before reading colours above
  // it.
  ASSERT_TRUE(s.wait_for("Press any key to continue. ", 24)) << s.screen();
  const Span notice[] = {
      {0, 30, "TANGLE TEXT PROGRAMS", kBrightWhite, kBlue, false},
      {1, 26, "tanglenote 1.0 tangleword 1.1", kBrightWhite, kRed, false},
      {5, 0, "  Two small programs for text", kBrightWhite, kGreen, true},
      {8, 0, "ABOUT THESE PROGRAMS:", kBrightWhite, kBlack, false},
      {10, 0, "  TANGLENOTE encodes", kBrightWhite, kRed, true},
      {11, 0, "  Its 65,536 keys", kBrightWhite, kRed, true},
      {12, 0, "  TANGLEWORD makes", kBrightWhite, kCyan, true},
      {18, 0, "  Printing goes", kBrightWhite, kMagenta, true},
      {20, 0, "  Free to use", kBrightWhite, kYellow, true},
      {23, 0, "  Ctrl-Z or Ctrl-D ends", kBrightWhite, kBlue, true},
      {24, 0, "Press any key to continue. ", kWhite, kBlack, false},
  };
  for (const Span& span : notice) expect_span(s, span);

  s.type("a");
  ASSERT_TRUE(s.wait_for("PRESS ANY KEY TO START ", 13)) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {13, 29, "PRESS ANY KEY TO START ", kRed, kBlue, false}));
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {15, 26, "PRESS AN ASTERISK '*' TO STOP ", kGreen, kRed, false}));

  s.type("b");
  auto bright_cells = [&] {
    int count = 0;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) count += is_bright(s.cell(r, c).fg);
    return count;
  };
  // The display keeps drawing, so there is no final screen to wait for. 200 bright cells out of 25
  // x 80 = 2000 give the colour check below a tenth of the screen to work on.
  ASSERT_TRUE(s.wait_until([&] { return bright_cells() >= 200; })) << s.screen();
  // Every character drawn is the display's, bright on a plain background, or
  // a prompt not yet drawn over.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      Cell cell = s.cell(r, c);
      if (cell.text == " ") continue;
      // These are the colour pairs of the two start prompts checked above, red on blue and green
      // on red.
      bool prompt = (cell.fg == kRed && cell.bg == kBlue) || (cell.fg == kGreen && cell.bg == kRed);
      EXPECT_TRUE(prompt || (is_bright(cell.fg) && cell.bg >= 0 && cell.bg < kBright))
          << "row " << r << " column " << c << ": " << cell.fg << " on " << cell.bg;
    }

  // The clock starts before the key is sent, so the limit covers the program's reaction as well as
  // the drawing of the next screen.
  auto star = std::chrono::steady_clock::now();
  s.type("*");
  ASSERT_TRUE(s.wait_for("TANGLENOTE", 8)) << s.screen();
  EXPECT_LT(std::chrono::steady_clock::now() - star, 500ms) << "the display lags the '*'";
  EXPECT_EQ(s.cell(8, 32).text, "T");

  ASSERT_TRUE(s.wait_for("Enter your encode/decode key number (less than 32768).")) << s.screen();
  // The prompt's text can be on the screen before the terminal is ready to take a whole line, so
  // the number is typed only after both waits.
  ASSERT_TRUE(s.wait_for_line_entry());
  s.type("1234\r");
  ASSERT_TRUE(s.wait_for("Do you want to encode (E), or decode (D) a message? ")) << s.screen();
  s.type("e");
  ASSERT_TRUE(s.wait_for("Type the key number again to confirm it.")) << s.screen();
  s.type("1234\r");
  ASSERT_TRUE(s.wait_for("Do you want to print the encoded message also? (Y or N) ")) << s.screen();
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(s.wait_for("Hello, terminal!"));
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  // The expected bytes come from a scripted run with the same answers, not from a stored file.
  // This proves that terminal and pipe give the same output, not that the encoding itself is
  // right.
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

// ---- safe echo -----------------------------------------------------------------

TEST_P(Screens, EchoedFileCannotDriveTheTerminal) {
  const Flavour& f = GetParam();
  TempDir dir;
  // The escape sequences would, in order, set the window title, move the cursor to row 5 column 5,
  // clear the screen and hide the cursor. The last two bytes before the line end are a UTF-8 é,
  // which must come through whole.
  dir.write("in.txt", "one\033]0;EVIL\007two\033[5;5Hthree\033[2Jfour\033[?25lfive caf\xc3\xa9\r\n");
  PtySession s(f.path, {{"in.txt", "out.txt"}, dir.path()});
  ASSERT_NO_FATAL_FAILURE(reach_question(s, f));
  s.type(f.typed_rest);
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  // Each escape byte must show as the two characters ^[, so the clear-screen sequence appears as
  // the text ^[[2J and does nothing.
  EXPECT_TRUE(s.wait_for("one^[]0;EVILtwo^[[5;5Hthree^[[2Jfour^[[?25lfive caf\xc3\xa9")) << s.screen();
  // The question was on the screen before the file was echoed, so a working clear sequence would
  // have removed it.
  EXPECT_TRUE(s.wait_for(f.question)) << "the screen was cleared";
  // A title change or a hidden cursor leaves no mark in the cells, so the session is asked whether
  // either ever happened.
  EXPECT_FALSE(s.title_ever_set());
  EXPECT_FALSE(s.cursor_ever_hidden());
  EXPECT_EQ(dir.read("out.txt"), pipe_result(f, dir, scripted_keys(f)));
}

// The rows of the note that starts with head, joined by single blanks: up to
// an empty row or the next note.
std::string note_on_screen(PtySession& s, std::string_view head, int rows) {
  // On an all-blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole
  // row is erased and the result is empty.
  auto trimmed = [](std::string row) { return row.erase(row.find_last_not_of(' ') + 1); };
  std::string note;
  for (int r = 0; r < rows; ++r) {
    std::string row = trimmed(s.row(r));
    // Until the head is found the note stays empty and rows are passed over; the continue also
    // keeps the head row from being added twice. If no row starts with head, the result is an
    // empty string.
    if (note.empty()) {
      if (row.rfind(head, 0) == 0) note = row;
      continue;
    }
    if (row.empty() || row.rfind("Note:", 0) == 0) break;
    note += ' ' + row;
  }
  return note;
}

// On a terminal a note wraps at word boundaries within its width.
TEST_P(Screens, NotesWrapAtWordBoundaries) {
  const Flavour& f = GetParam();
  const std::string name = "a-file-with-a-rather-long-name.txt";
  // The note is 106 characters long, so it must wrap at both widths. At 50 columns the first 18
  // characters and the 34 of the name do not fit on one row together. Rows are rejoined with one
  // blank, so a word cut in two would come back with a blank inside it and fail the comparison.
  const std::string note = "Note: the text of " + name + " ended at a Ctrl-Z byte; what follows it was not read.";
  for (int columns : {80, 50}) {
    SCOPED_TRACE(columns);
    TempDir dir;
    // The hex escape stops at 1a only because m is not a hex digit; a following letter from a to f
    // would be taken into it.
    dir.write(name, "ab\x1amore");
    PtySession s(f.path, {{name, "out.txt"}, dir.path(), 25, columns});
    ASSERT_NO_FATAL_FAILURE(reach_question(s, f));
    s.type(f.typed_rest);
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
    EXPECT_EQ(note_on_screen(s, "Note: the text of", 25), note) << s.screen();
  }
}

// At a terminal's normal end tangleword tells the seed that made the puzzle,
// and the command that makes it again; the same command does.
TEST(Terminal, TanglewordTellsItsSeedAtTheEnd) {
  // The directory is shared by both widths, unlike in the test above, so the out.txt compared
  // after the loop is the one from the last pass.
  TempDir dir;
  dir.write("in.txt", "Hello, puzzle!\r\n");
  const std::string note =
      "Note: this puzzle's seed is 1234; tangleword -s 1234 -a KEYFILE INPUT makes it again "
      "with its answer key.";
  for (int columns : {80, 60}) {
    SCOPED_TRACE(columns);
    PtySession s(TANGLEWORD_PATH, {{"in.txt", "out.txt"}, dir.path(), 25, columns});
    ASSERT_NO_FATAL_FAILURE(reach_question(s, kTangleword));
    s.type(kTangleword.typed_rest);
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
    EXPECT_EQ(note_on_screen(s, "Note: this puzzle's seed", 25), note) << s.screen();
    // Under it, whether the puzzle reads one way: two words do not.
    std::string verdict = note_on_screen(s, "Note: the puzzle ", 25);
    // Only the beginning is compared, because the other reading that follows is not fixed here. An
    // empty verdict fails too, since rfind then gives npos.
    EXPECT_EQ(verdict.rfind("Note: the puzzle may read another way: HELLO PUZZLE as ", 0), 0u) << verdict << '\n'
                                                                                               << s.screen();
  }
  // This is the command from the note, with key.txt for KEYFILE and in.txt for INPUT, plus an
  // output name. No keys are supplied, so the seed has to come from the command line.
  RunOptions again{{"-s", "1234", "-a", "key.txt", "in.txt", "again.txt"}, {}, dir.path(), {}};
  RunResult r = run_program(TANGLEWORD_PATH, again);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("again.txt"), dir.read("out.txt"));
  // A scripted run's transcript has no such note.
  RunResult scripted =
      run_program(TANGLEWORD_PATH, {{"in.txt", "piped.txt"}, scripted_keys(kTangleword), dir.path(), {}});
  EXPECT_EQ(scripted.status, 0) << scripted.console;
  EXPECT_EQ(scripted.console.find("seed is"), std::string::npos) << scripted.console;
  EXPECT_EQ(scripted.console.find("The puzzle"), std::string::npos) << scripted.console;
}

TEST(Terminal, SmallTerminalClipsAndRunsOn) {
  TempDir dir;
  dir.write("in.txt", "Small but fine.\r\n");
  PtySession s(TANGLENOTE_PATH, {{"in.txt", "out.enc"}, dir.path(), 20, 60});
  ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
  const std::string row5 = "  Two small programs for text: a keyed encoder and a cryptogram puzzle maker.";
  const std::string row6 = "  Both read text from the keyboard or a file and write to a file or a printer.";
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {0, 30, "TANGLE TEXT PROGRAMS", kBrightWhite, kBlue, false}, 60));
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {1, 26, "tanglenote 1.0 tangleword 1.1", kBrightWhite, kRed, false}, 60));
  // Rows 4, 7 and 9 closed up; full rows are cut at the edge, not wrapped.
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {4, 0, row5, kBrightWhite, kGreen, true}, 60));
  EXPECT_EQ(s.row(4), row5.substr(0, 60));
  EXPECT_EQ(s.row(5), row6.substr(0, 60));
  EXPECT_EQ(s.row(6).substr(0, 22), "ABOUT THESE PROGRAMS: ") << "a full row wrapped";
  // The prompt moves from row 24 to row 19, the last of 20, so five rows in all have been closed
  // up.
  EXPECT_EQ(s.row(19).substr(0, 28), "Press any key to continue.  ");

  s.type("a");
  ASSERT_TRUE(s.wait_for("PRESS ANY KEY TO START ", 13)) << s.screen();
  // The start page keeps its rows and columns here: row 15 is within 20, and 26 + 30 characters
  // end at column 56 of 60.
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {15, 26, "PRESS AN ASTERISK '*' TO STOP ", kGreen, kRed, false}, 60));
  s.type("b");
  // Gives the display time to draw, so that a write past the bottom edge would show up as a
  // scrolled line.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(s.lines_scrolled_off(), 0) << "the screens scrolled the terminal";
  s.type("*");
  ASSERT_TRUE(s.wait_for("TANGLENOTE")) << s.screen();
  ASSERT_TRUE(s.wait_for(kTanglenote.line_prompt)) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
  s.type("1234\r");
  ASSERT_TRUE(s.wait_for(kTanglenote.question)) << s.screen();
  s.type(kTanglenote.typed_rest);
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  EXPECT_EQ(dir.read("out.enc"), pipe_result(kTanglenote, dir, scripted_keys(kTanglenote)));
}

// ---- a terminal that cannot be addressed ---------------------------------------

TEST(Terminal, DumbOrNoTermGetsPlainTextAndTheStartPrompts) {
  // A null pointer stands for an unset TERM, as distinct from an empty one. The cast is needed
  // because a bare nullptr has another type than the strings and the list's type could not be
  // deduced.
  for (const char* term : {"dumb", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term ? std::string("TERM=") + term : "TERM unset");
    TempDir dir;
    dir.write("in.txt", "Plain text.\r\n");
    PtyOptions options{{"in.txt", "out.txt"}, dir.path()};
    options.term = term;
    PtySession s(TANGLEWORD_PATH, options);
    ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
    s.type("a");
    ASSERT_TRUE(s.wait_for("PRESS AN ASTERISK '*' TO STOP")) << s.screen();
    // Without cursor addressing the prompts follow each other from row 0, each at column 0,
    // instead of standing at rows 24, 13 and 15.
    EXPECT_EQ(s.row(0).find("Press any key to continue. "), 0u) << s.screen();
    EXPECT_EQ(s.row(1).find("PRESS ANY KEY TO START "), 0u) << s.screen();
    EXPECT_EQ(s.row(2).find("PRESS AN ASTERISK '*' TO STOP "), 0u) << s.screen();
    s.type("b");
    // The next keys are sent without Enter. In canonical mode the terminal would hold them back
    // until a line ended.
    ASSERT_TRUE(s.wait_for_canonical(false));
    s.type("*x");  // the seed wait finds its key waiting: seed 1234
    ASSERT_TRUE(s.wait_for("print the cryptogram also")) << s.screen();
    s.type("n");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
    EXPECT_EQ(s.output().find('\033'), std::string::npos) << s.output();
    // The scripted keys are the ones typed above, in the same order: a, b, *x, n.
    EXPECT_EQ(dir.read("out.txt"), pipe_result(kTangleword, dir, "ab*xn"));
  }
}

TEST(Terminal, LargeTerminalDrawsInTopLeftCorner) {
  PtySession s(TANGLENOTE_PATH, {{}, {}, 30, 100});
  ASSERT_TRUE(s.wait_for("Press any key to continue. ", 24)) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {0, 30, "TANGLE TEXT PROGRAMS", kBrightWhite, kBlue, false}));
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {5, 0, "  Two small programs", kBrightWhite, kGreen, true}));
  // Columns count from 0, so 80 is the first one outside the 80-column page and must keep the
  // terminal's own background.
  EXPECT_EQ(s.cell(5, 80).bg, kDefaultColour) << "a full row runs past column 80";
  s.type("a");
  ASSERT_TRUE(s.wait_for("PRESS ANY KEY TO START ", 13)) << s.screen();
  s.type("b");
  std::this_thread::sleep_for(100ms);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 100; ++c)
      if (r >= 25 || c >= 80) {
        EXPECT_EQ(s.cell(r, c).text, " ") << "row " << r << " column " << c;
      }
  s.type("*");
  ASSERT_TRUE(s.wait_for(kTanglenote.line_prompt, 20)) << s.screen();
  s.signal(SIGTERM);
  // 143 is 128 + 15, the status a shell reports for a program ended by SIGTERM.
  EXPECT_EQ(s.wait_exit(), 143);
  // The shell's next line comes below the program's last one.
  ASSERT_TRUE(s.print_after("NEXT-PROMPT"));
  EXPECT_NE(s.row(22).find("NEXT-PROMPT"), std::string::npos) << s.screen();
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
}

TEST(Terminal, ResizedTerminalClipsTheNextScreen) {
  PtySession s(TANGLEWORD_PATH, {});
  ASSERT_TRUE(s.wait_for("Press any key to continue. ", 24)) << s.screen();
  s.resize(20, 60);
  // Shrinking from 25 rows to 20 can itself push lines off the top. The count taken here is the
  // baseline, so the check below sees only what the program scrolls.
  int scrolled = s.lines_scrolled_off();  // the emulator keeps the cursor's row in view
  std::this_thread::sleep_for(50ms);      // the signal reaches the program
  s.type("a");
  ASSERT_TRUE(s.wait_for("PRESS ANY KEY TO START ", 13)) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_span(s, {15, 26, "PRESS AN ASTERISK '*' TO STOP ", kGreen, kRed, false}, 60));
  s.type("b");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(s.lines_scrolled_off(), scrolled) << "the start page scrolled the terminal";
  s.signal(SIGTERM);
  EXPECT_EQ(s.wait_exit(), 143);
}

INSTANTIATE_TEST_SUITE_P(Both, Screens, ::testing::Values(kTanglenote, kTangleword), flavour_name);

}  // namespace
