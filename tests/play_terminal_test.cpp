// tangleword --play on a pseudo-terminal, read back through the emulator:
// solving, wrong letters, hints, moved letters, taking back, the ways out,
// resizes, the least size, and the text on standard input; then the game
// kept and resumed, the fair clock, undo, clearing, checks, moving, keys cut
// in two or typed after the end, and the refusals. What the right letters
// are comes from the answer key of batch mode with the same seed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.hpp"
#include "run_program.hpp"
#include "terminal_flows.hpp"

namespace {

const char kSeed[] = "42";
const std::string kText = "Hello there, world.\r\n";

// The puzzle batch mode makes of a text with the seed, and its answer.
struct Puzzle {
  std::vector<std::string> lines;  // the cryptogram, a line for each text line
  std::string stands_for;          // for cipher letter 'A' + i, the plain letter
  std::string order;               // the cipher letters in order of first place
  char plain(char cipher) const { return stands_for[static_cast<size_t>(cipher - 'A')]; }
  std::string right_keys() const {
    std::string keys;
    for (char c : order) keys += plain(c);
    return keys;
  }
};

Puzzle make_puzzle(const TempDir& dir, const std::string& input) {
  RunOptions options{{"-u", "-s", kSeed, "-a", "key.txt", input, "puzzle.txt"}, {}, dir.path(), {}};
  options.no_terminal = true;
  RunResult r = run_program(TANGLEWORD_PATH, options);
  EXPECT_EQ(r.status, 0) << r.console;
  Puzzle p;
  std::istringstream lines(dir.read("puzzle.txt"));
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n)
    if (n % 2 == 0) p.lines.push_back(line);  // each line end is LF LF
  std::istringstream key(dir.read("key.txt"));
  int plain_rows = 0;
  for (std::string line; std::getline(key, line);) {
    if (line.rfind("Plain text:", 0) != 0 || ++plain_rows != 2) continue;
    for (size_t i = 12; i < line.size(); i += 2) p.stands_for += line[i];
  }
  EXPECT_EQ(p.stands_for.size(), 26u);
  for (const std::string& line : p.lines)
    for (char c : line)
      if (c >= 'A' && c <= 'Z' && p.order.find(c) == std::string::npos) p.order += c;
  return p;
}

// The row of guesses above the row that shows the cipher line.
std::string guesses_over(PtySession& s, const std::string& cipher_line) {
  for (int r = 1; r < 60; ++r)
    if (s.row(r).rfind(cipher_line, 0) == 0) return s.row(r - 1).substr(0, cipher_line.size());
  return "(no row shows " + cipher_line + ")";
}

// What the guess row shows when each cipher letter has the guess the
// function gives (0 for none).
template <typename Guess>
std::string expected_guesses(const std::string& cipher_line, Guess guess) {
  std::string row;
  for (char c : cipher_line) {
    if (c < 'A' || c > 'Z') {
      row += ' ';
      continue;
    }
    char g = guess(c);
    row += g ? g : '_';
  }
  return row;
}

// The screen's rows as one text, each without the blanks at its ends and
// one blank apart, so a line wrapped at its words reads whole.
std::string shown_text(PtySession& s) {
  std::string text;
  for (int r = 0; r < 60; ++r) {
    std::string row = s.row(r);
    size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!text.empty()) text += ' ';
    text += row.substr(first, row.find_last_not_of(' ') + 1 - first);
  }
  return text;
}

class Play : public ::testing::Test {
 protected:
  Play() {
    dir.write("in.txt", kText);
    puzzle = make_puzzle(dir, "in.txt");
  }
  PtyOptions options(int rows = 25, int columns = 80) {
    PtyOptions o{{"--play", "-s", kSeed, "in.txt"}, dir.path()};
    o.rows = rows;
    o.columns = columns;
    return o;
  }
  // Started, with the puzzle on the screen.
  void shown(PtySession& s) { ASSERT_TRUE(s.wait_for(puzzle.lines[0])) << s.screen(); }
  bool guesses_become(PtySession& s, const std::string& row) {
    return s.wait_until([&] { return guesses_over(s, puzzle.lines[0]) == row; });
  }
  TempDir dir;
  Puzzle puzzle;
};

TEST_F(Play, TheRightLettersSolveItAndAnyKeyThenLeaves) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  // The cursor stands on the first letter, every other place of it marked.
  const std::string& line = puzzle.lines[0];
  char first = line[0];
  // A frame may still be on its way: its end places the cursor.
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 0); })) << s.screen();
  EXPECT_EQ(s.cell(1, 0).bg, kWhite);
  for (size_t i = 1; i < line.size(); ++i) {
    int bg = s.cell(1, static_cast<int>(i)).bg;
    if (line[i] == first)
      EXPECT_EQ(bg, kCyan) << i;
    else
      EXPECT_NE(bg, kCyan) << i;
  }
  EXPECT_EQ(guesses_over(s, line), expected_guesses(line, [](char) { return '\0'; }));
  s.type(puzzle.right_keys());
  ASSERT_TRUE(s.wait_for("Solved in 0:0", 24)) << s.screen();
  EXPECT_TRUE(s.wait_for("with 0 hints", 24)) << s.screen();
  EXPECT_EQ(guesses_over(s, line), "HELLO THERE  WORLD ");
  s.type("x");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_EQ(s.screen().find(line), std::string::npos) << "the shell's screen is back";
  EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049h", "\033[?1049l"}));
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

TEST_F(Play, AWrongLetterStandsEverywhereAndDoesNotSolve) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  std::string keys = puzzle.right_keys();
  char wrong = 'Z';  // no letter of the text
  keys[0] = wrong;
  s.type(keys);
  const std::string& line = puzzle.lines[0];
  char first = puzzle.order[0];
  std::string want = expected_guesses(line, [&](char c) { return c == first ? wrong : puzzle.plain(c); });
  EXPECT_TRUE(guesses_become(s, want)) << s.screen();
  EXPECT_FALSE(s.wait_for("Solved", -1, Wait(300))) << s.screen();
  EXPECT_TRUE(s.wait_for("Esc: leave", 24));
}

TEST_F(Play, TakingBackWithBackspaceDeleteAndSpace) {
  for (const char* erase : {"\x7f", "\033[3~", " "}) {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    const std::string& line = puzzle.lines[0];
    char first = puzzle.order[0];
    // The first letter's guess, then back onto it with Left, and taken back.
    s.type(std::string(1, puzzle.plain(first)));
    EXPECT_TRUE(guesses_become(s, expected_guesses(line, [&](char c) { return c == first ? puzzle.plain(c) : 0; })));
    s.type("\033[D");
    s.type(erase);
    EXPECT_TRUE(guesses_become(s, expected_guesses(line, [](char) { return '\0'; }))) << s.screen();
    EXPECT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 0); })) << "the cursor stays";
    s.type(puzzle.right_keys());
    EXPECT_TRUE(s.wait_for("Solved", 24)) << s.screen();
  }
}

TEST_F(Play, ALetterAlreadyGuessedMovesToTheLetterUnderTheCursor) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  const std::string& line = puzzle.lines[0];
  char first = puzzle.order[0], second = puzzle.order[1];
  char letter = puzzle.plain(first);
  s.type(std::string(1, letter));  // the cursor goes on to the second letter
  EXPECT_TRUE(guesses_become(s, expected_guesses(line, [&](char c) { return c == first ? letter : 0; })));
  s.type(std::string(1, static_cast<char>(letter + 32)));  // either case
  EXPECT_TRUE(guesses_become(s, expected_guesses(line, [&](char c) { return c == second ? letter : 0; })))
      << s.screen();
  // The strip shows the guess under the second cipher letter's count, none under the first.
  int strip = 21;  // letters, counts, guesses above the status line
  int column = 3 * (second - 'A') + 2;
  EXPECT_EQ(s.row(strip).substr(0, 9), "  A  B  C");
  EXPECT_TRUE(s.wait_until([&] { return s.cell(strip + 2, column).text == std::string(1, letter); })) << s.screen();
  EXPECT_EQ(s.cell(strip + 2, 3 * (first - 'A') + 2).text, "_");
  size_t count = static_cast<size_t>(std::count(line.begin(), line.end(), second));
  EXPECT_EQ(s.row(strip + 1).substr(static_cast<size_t>(3 * (second - 'A')), 3),
            std::string(count < 10 ? 2 : 1, ' ') + std::to_string(count));
}

TEST_F(Play, AHintPutsTheRightLetterInAndIsCounted) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  const std::string& line = puzzle.lines[0];
  char first = puzzle.order[0];
  s.type("?");
  EXPECT_TRUE(guesses_become(s, expected_guesses(line, [&](char c) { return c == first ? puzzle.plain(c) : 0; })))
      << s.screen();
  s.type(puzzle.right_keys().substr(1));
  EXPECT_TRUE(s.wait_for("with 1 hint.", 24)) << s.screen();
  s.type("\033");
  EXPECT_EQ(s.wait_exit(), 0);
}

// Its letter typed elsewhere, Backspace, Delete and space on it, clearing:
// the hint stays, and a second hint on it is not counted.
TEST_F(Play, AHintStaysWhereItWasGivenAndCountsOnce) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  const std::string& line = puzzle.lines[0];
  char first = puzzle.order[0];
  std::string hinted = expected_guesses(line, [&](char c) { return c == first ? puzzle.plain(c) : 0; });
  s.type("?");
  ASSERT_TRUE(guesses_become(s, hinted)) << s.screen();
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 1); })) << s.screen();
  s.type(std::string(1, puzzle.plain(first)));
  EXPECT_TRUE(s.wait_for("A hint's letter stays where it was given.", 24)) << s.screen();
  EXPECT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 1); })) << "the cursor stays";
  s.type("\033[D");  // onto the hint
  for (const char* key : {"\x7f", "\033[3~", " ", "#", "?"}) s.type(key);
  s.type("\033[C");  // a key that says nothing: what was said before it is gone
  EXPECT_TRUE(s.wait_for("Esc: leave", 24)) << s.screen();
  EXPECT_EQ(guesses_over(s, line), hinted) << s.screen();
  s.type("\033[D");  // back onto the first open letter
  s.type(puzzle.right_keys().substr(1));
  EXPECT_TRUE(s.wait_for("with 1 hint.", 24)) << s.screen();
}

TEST_F(Play, EscAndCtrlCGiveTheTerminalBack) {
  const struct {
    const char* keys;
    int status;
  } ways[] = {{"\033", 0}, {"\x03", 130}};
  for (const auto& way : ways) {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type("ab\033[C");  // an arrow's Esc is not Esc alone
    EXPECT_TRUE(s.wait_for("AB", 0)) << s.screen();
    s.type(way.keys);
    EXPECT_EQ(s.wait_exit(), way.status) << s.screen();
    EXPECT_EQ(s.screen().find(puzzle.lines[0]), std::string::npos) << s.screen();
    ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  }
}

TEST_F(Play, ASuspendGivesTheTerminalBackAndFgDrawsAgain) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  s.type(puzzle.right_keys().substr(0, 1));
  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "the program did not stop";
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
  EXPECT_TRUE(s.wait_until([&] { return s.screen().find(puzzle.lines[0]) == std::string::npos; }));
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_for(puzzle.lines[0])) << s.screen();
  EXPECT_TRUE(s.wait_for_canonical(false));
  s.type(puzzle.right_keys().substr(1));
  EXPECT_TRUE(s.wait_for("Solved", 24)) << s.screen();
}

// A control byte and one that is no UTF-8 stand out from the letters, with
// no place for a guess above them.
TEST_F(Play, ABytesNotationIsShownApartFromTheLetters) {
  dir.write("bytes.txt", "Bell\x07 caf\xe9 ok\n");
  PtyOptions o = options();
  o.args.back() = "bytes.txt";
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for("Esc: leave", 24)) << s.screen();
  std::string row = s.row(1);
  size_t caret = row.find("^G"), meta = row.find("M-i");
  ASSERT_NE(caret, std::string::npos) << s.screen();
  ASSERT_NE(meta, std::string::npos) << s.screen();
  for (size_t at : {caret, caret + 1, meta, meta + 1, meta + 2}) {
    EXPECT_EQ(s.cell(1, static_cast<int>(at)).fg, kMagenta) << at;
    EXPECT_EQ(s.cell(0, static_cast<int>(at)).text, " ") << "no guess above " << at;
  }
  EXPECT_NE(s.cell(1, 1).fg, kMagenta) << "a letter";
  EXPECT_EQ(s.cell(0, 1).text, "_");
}

// A line of many words, wrapped anew at each width.
TEST_F(Play, AResizeWrapsAgainAndTheLeastSizeIs40By10) {
  const std::string text = "Every word of this rather long line of text stands where the width lets it stand.\n";
  dir.write("long.txt", text);
  Puzzle p = make_puzzle(dir, "long.txt");
  ASSERT_EQ(p.lines.size(), 1u);
  const std::string& line = p.lines[0];
  PtyOptions o = options(24, 100);
  o.args.back() = "long.txt";
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for(line, 1)) << s.screen();
  EXPECT_TRUE(s.wait_for("  A  B  C", 20)) << "one row of 26 letters: " << s.screen();
  s.resize(10, 40);
  // At 40 columns the line breaks at the last blank that leaves 40 or fewer.
  size_t cut = line.rfind(' ', 40);
  ASSERT_NE(cut, std::string::npos);
  EXPECT_TRUE(s.wait_for(line.substr(0, cut) + " ", 1)) << s.screen();
  EXPECT_TRUE(s.wait_for("  A  B  C  D  E  F  G  H  I  J  K  L  M ", 3)) << s.screen();
  EXPECT_TRUE(s.wait_for("  N  O  P", 6)) << s.screen();
  s.resize(10, 39);
  EXPECT_TRUE(s.wait_for("too small", 0)) << s.screen();
  s.resize(9, 40);
  EXPECT_TRUE(s.wait_for("too small", 0)) << s.screen();
  s.resize(25, 80);
  EXPECT_TRUE(s.wait_for(line.substr(0, line.rfind(' ', 80)), 1)) << s.screen();
  s.type(p.right_keys());
  EXPECT_TRUE(s.wait_for("Solved", 24)) << s.screen();
}

// A letter that stands a hundred times or more needs a cell of four with its
// blank: at 40 columns the strip's two rows of 13 must still show all 26.
TEST_F(Play, AtFortyColumnsThreeDigitCountsKeepAll26LettersShown) {
  dir.write("many.txt", std::string(150, 'e') + " q\n");
  Puzzle p = make_puzzle(dir, "many.txt");
  PtyOptions o = options(10, 40);
  o.args.back() = "many.txt";
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for("Esc leave", 9)) << s.screen();  // the status line comes last
  std::string letters = s.row(3) + s.row(6);
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_NE(letters.find(c), std::string::npos) << c << "\n" << s.screen();
  char e = p.lines[0][0];
  int row = e < 'N' ? 3 : 6;
  size_t at = s.row(row).find(e);
  ASSERT_NE(at, std::string::npos) << s.screen();
  ASSERT_GE(at, 2u);
  EXPECT_EQ(s.row(row + 1).substr(at - 2, 3), "150") << "the count under its letter\n" << s.screen();
}

// Counts too wide for rows of 13 with a blank between them go in shorter
// rows where the screen has the height, never run together.
TEST_F(Play, WideCountsStandApartInShorterRows) {
  std::string text;
  for (char c = 'a'; c <= 'z'; ++c) text += std::string(100 + static_cast<size_t>(c - 'a'), c) + " ";
  dir.write("wide.txt", text + "\n");
  PtyOptions o = options(16, 40);
  o.args.back() = "wide.txt";
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for("Esc leave", 15)) << s.screen();
  std::set<std::string> counts;
  for (int r = 0; r + 1 < 16; ++r) {
    std::istringstream letters(s.row(r));
    std::string token;
    bool strip_row = true;
    int n = 0;
    for (; letters >> token; ++n) strip_row = strip_row && token.size() == 1 && token[0] >= 'A' && token[0] <= 'Z';
    if (!strip_row || n < 5) continue;
    std::istringstream below(s.row(r + 1));
    for (int k = 0; k < n && below >> token; ++k) counts.insert(token);
  }
  std::set<std::string> expected;
  for (int i = 0; i < 26; ++i) expected.insert(std::to_string(100 + i));
  EXPECT_EQ(counts, expected) << s.screen();
}

TEST_F(Play, TheCursorsLineIsAlwaysShown) {
  std::string text;
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  for (int i = 0; i < 24; ++i) text += std::string(words[i % 8]) + " line " + words[(i * 3 + 1) % 8] + "\n";
  dir.write("many.txt", text);
  Puzzle p = make_puzzle(dir, "many.txt");
  ASSERT_EQ(p.lines.size(), 24u);
  PtyOptions o = options(24, 80);
  o.args.back() = "many.txt";
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for(p.lines[0], 1)) << s.screen();
  for (int down = 1; down < 24; ++down) {
    s.type("\033[B");
    ASSERT_TRUE(s.wait_until([&] {
      auto [row, column] = s.cursor_position();
      return column == 0 && s.row(row).rfind(p.lines[static_cast<size_t>(down)], 0) == 0;
    })) << down
        << "\n"
        << s.screen();
  }
  s.type("\033[A");
  EXPECT_TRUE(s.wait_until([&] { return s.row(s.cursor_position().first).rfind(p.lines[22], 0) == 0; }));
  // Page Up takes the view along: the cursor's row stays where it stood, a
  // screen of lines earlier (the view shows a line every third row, above the strip).
  int stood = s.cursor_position().first;
  int shown = 0;
  for (int r = 1; s.row(r).rfind("  A  B  C", 0) != 0 && r < 25; r += 3) shown += s.row(r)[0] != ' ';
  ASSERT_GT(shown, 1);
  s.type("\033[5~");
  const std::string& earlier = p.lines[static_cast<size_t>(22 - shown)];
  EXPECT_TRUE(s.wait_until([&] { return s.row(stood).rfind(earlier + " ", 0) == 0; })) << shown << "\n" << s.screen();
  EXPECT_EQ(s.cursor_position().first, stood);
}

TEST_F(Play, TheTextFromStandardInputAndTheKeysFromTheTerminal) {
  PtyOptions o = options();
  o.args = {"--play", "-s", kSeed};
  o.stdin_file = dir / "in.txt";
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_NO_FATAL_FAILURE(shown(s));
  s.type(puzzle.right_keys());
  ASSERT_TRUE(s.wait_for("Solved", 24)) << s.screen();
  s.type(" ");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST_F(Play, WithoutASeedItIsToldAtTheEnd) {
  PtyOptions o = options();
  o.args = {"--play", "in.txt"};
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for("Esc: leave", 24)) << s.screen();
  s.type("\033");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(s.wait_for("tangleword: The seed is ", 1)) << "under the end line\n" << s.screen();
  EXPECT_NE(shown_text(s).find(" makes this puzzle again."), std::string::npos) << s.screen();
}

// At 60 columns the end lines wrap at their blanks: every word stands whole
// on a row (the seed's option too), the later rows under the first's text.
TEST_F(Play, TheEndLinesWrapAtWholeWordsToTheTerminalsWidth) {
  PtyOptions o = options(25, 60);
  o.args = {"--play", "in.txt"};
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for("Esc leave", 24)) << s.screen();
  s.type("\033");
  EXPECT_EQ(s.wait_exit(), 0);
  std::string told = shown_text(s);
  size_t at = told.find("The seed is ");
  ASSERT_NE(at, std::string::npos) << s.screen();
  std::string seed = told.substr(at + 12, told.find(':', at) - at - 12);
  std::istringstream expected("tangleword: Left with 0 of 8 letters; the game is kept. tangleword: The seed is " +
                              seed + ": tangleword --play --seed=" + seed + " in.txt makes this puzzle again.");
  std::vector<std::string> want, seen;
  for (std::string word; expected >> word;) want.push_back(word);
  int rows = 0;
  for (int r = 0; r < 25; ++r) {
    std::string row = s.row(r);
    if (row.find_first_not_of(' ') == std::string::npos) continue;
    ++rows;
    if (row.rfind("tangleword: ", 0) != 0) {
      EXPECT_EQ(row.rfind(std::string(12, ' '), 0), 0u) << row;
    }
    std::istringstream words(row);
    for (std::string word; words >> word;) seen.push_back(word);
  }
  EXPECT_EQ(seen, want) << s.screen();
  EXPECT_GE(rows, 3) << s.screen();
}

// The terminal as the text, on standard input or named as INPUT by any of
// its names: the keys would be read as the text, and no key ends it.
TEST_F(Play, NoTextButTheTerminalIsStatusTwo) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--play"}, {"--play", "/dev/tty"}, {"--play", "-s", kSeed, "/dev/stdin"}}) {
    PtyOptions o = options();
    o.args = args;
    PtySession s(TANGLEWORD_PATH, o);
    EXPECT_EQ(s.wait_exit(), 2) << args.back() << "\n" << s.screen();
    EXPECT_TRUE(s.wait_for("tangleword: The text to solve comes from a file or a pipe")) << s.screen();
    ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  }
}

// Without a pseudo-terminal: what cannot run is refused before any screen.
TEST_F(Play, CommandLinesThatCannotRunAndNoTerminal) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--play", "in.txt", "out.txt"}, "extra operand 'out.txt'"},
      {{"--play", "-p", "in.txt"}, "options '--play' and '--print' cannot be given together"},
      {{"-P", "q", "--play", "in.txt"}, "options '--printer' and '--play' cannot be given together"},
      {{"--play", "-a", "k", "in.txt"}, "options '--play' and '--answer-key' cannot be given together"},
      {{"--play", "-u", "in.txt"}, "options '--play' and '--unix-text' cannot be given together"},
      {{"--sheet", "--play", "in.txt"}, "options '--sheet' and '--play' cannot be given together"},
      {{"--play", "--give=1", "in.txt"}, "options '--play' and '--give' cannot be given together"},
      {{"--no-clock", "in.txt"}, "option '--no-clock' needs '--play'"},
      {{"--new", "-s", "3", "in.txt"}, "option '--new' needs '--play'"},
  };
  for (const auto& c : cases) {
    RunOptions o{c.args, {}, dir.path(), {}};
    o.no_terminal = true;
    RunResult r = run_program(TANGLEWORD_PATH, o);
    EXPECT_EQ(r.status, 2) << c.error;
    EXPECT_EQ(r.console, "tangleword: " + c.error + "\nTry 'tangleword --help'.\n");
  }
  RunOptions o{{"--play", "-s", "1", "in.txt"}, {}, dir.path(), {}};
  o.no_terminal = true;
  RunResult r = run_program(TANGLEWORD_PATH, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.console, "tangleword: No terminal to solve the puzzle on.\n");
  PtyOptions missing = options();
  missing.args = {"--play", "missing.txt"};
  PtySession s(TANGLEWORD_PATH, missing);
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(s.wait_for("tangleword: Cannot open missing.txt!!  Program aborted.", 0)) << s.screen();
}

// A Ctrl-Z ends the text as in batch mode: the line it cuts is played up
// to it, and once the screen is left the note says that more followed.
TEST(PlayText, TheTextBeforeACtrlZIsPlayedWithItsNote) {
  TempDir dir;
  dir.write("plain.txt", "Hello there\r\n");
  Puzzle puzzle = make_puzzle(dir, "plain.txt");
  ASSERT_EQ(puzzle.lines.size(), 1u);
  dir.write("cz.txt",
            "Hello there\x1a"
            "Secret words\r\n");
  PtyOptions o{{"--play", "-s", kSeed, "cz.txt"}, dir.path()};
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for(puzzle.lines[0])) << s.screen();
  s.type(puzzle.right_keys());
  ASSERT_TRUE(s.wait_for("Solved", 24)) << s.screen();
  s.type("x");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049l",
                                           "Note: the text of cz.txt ended at a Ctrl-Z byte; "
                                           "what follows it was not read."}))
      << s.output();
}

}  // namespace

// ---- a game kept, a fair clock, taking back, checks, moving, no lost keys ----

namespace {

namespace fs = std::filesystem;

// The kept games' files in the test's state folder.
std::vector<fs::path> kept_files(const TempDir& dir) {
  std::vector<fs::path> files;
  fs::path folder = dir / "state" / "tangleword";
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".game") files.push_back(e.path());
  return files;
}

// The field's value in the one kept file.
std::string kept_field(const TempDir& dir, const std::string& key) {
  std::vector<fs::path> files = kept_files(dir);
  if (files.size() != 1) return "(" + std::to_string(files.size()) + " files)";
  std::istringstream in(read_file(files[0]));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "(no " + key + ")";
}

class Kept : public Play {
 protected:
  // The run left with Esc, its end line on the shell's screen.
  void leave(PtySession& s, const std::string& end_line) {
    s.type("\033");
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
    EXPECT_TRUE(s.wait_for("tangleword: " + end_line, 0)) << s.screen();
  }
  std::string first_two() const {
    char a = puzzle.order[0], b = puzzle.order[1];
    return expected_guesses(puzzle.lines[0], [&](char c) { return c == a || c == b ? puzzle.plain(c) : 0; });
  }
};

TEST_F(Kept, ALeftGameComesBackWithItsGuessesHintsCursorAndClock) {
  {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type(puzzle.right_keys().substr(0, 1));
    s.type("?");  // the second letter by a hint; the cursor on to the third
    ASSERT_TRUE(guesses_become(s, first_two())) << s.screen();
    leave(s, "Left with 2 of 8 letters; the game is kept.");
  }
  std::vector<fs::path> files = kept_files(dir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(files[0].parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(kept_field(dir, "seed"), kSeed);
  EXPECT_EQ(read_file(files[0]).find("HELLO"), std::string::npos) << "the file does not hold the text";
  // The clock as if a minute had passed.
  std::string text = read_file(files[0]);
  size_t at = text.find("clock ");
  ASSERT_NE(at, std::string::npos);
  dir.write(fs::relative(files[0], dir.path()).string(), text.substr(0, at) + "clock 65000\n");

  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  EXPECT_TRUE(guesses_become(s, first_two())) << "at once, no question asked\n" << s.screen();
  EXPECT_TRUE(s.wait_for(" 1:0", 24)) << s.screen();
  const std::string& line = puzzle.lines[0];
  size_t third = line.find(puzzle.order[2]);
  EXPECT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, static_cast<int>(third)); }))
      << "the cursor where it was left\n"
      << s.screen();
  s.type(puzzle.right_keys().substr(2));
  EXPECT_TRUE(s.wait_for("Solved in 1:0", 24)) << s.screen();
  EXPECT_TRUE(s.wait_for("with 1 hint.", 24)) << s.screen();
  s.type("x");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(s.wait_for("tangleword: Solved in 1:0", 0)) << s.screen();
  EXPECT_TRUE(kept_files(dir).empty()) << "a solved game is not kept";
  PtySession again(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(again));
  EXPECT_TRUE(guesses_become(again, expected_guesses(line, [](char) { return '\0'; }))) << again.screen();
}

TEST_F(Kept, WithoutASeedItResumesWithItsOwnAnotherSeedOrNewStartsAfresh) {
  {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type(puzzle.right_keys().substr(0, 2));
    ASSERT_TRUE(guesses_become(s, first_two())) << s.screen();
    leave(s, "Left with 2 of 8 letters");
  }
  PtyOptions no_seed = options();
  no_seed.args = {"--play", "in.txt"};
  {
    PtySession s(TANGLEWORD_PATH, no_seed);
    ASSERT_NO_FATAL_FAILURE(shown(s));  // seed 42's puzzle, whatever the clock says
    EXPECT_TRUE(guesses_become(s, first_two())) << s.screen();
    leave(s, "Left with 2 of 8 letters");
    EXPECT_TRUE(s.wait_for(std::string("The seed is ") + kSeed, 1)) << s.screen();
  }
  const std::string blank = expected_guesses(puzzle.lines[0], [](char) { return '\0'; });
  {
    PtyOptions fresh = options();
    fresh.args = {"--play", "--new", "-s", kSeed, "in.txt"};
    PtySession s(TANGLEWORD_PATH, fresh);
    ASSERT_NO_FATAL_FAILURE(shown(s));
    EXPECT_TRUE(guesses_become(s, blank)) << s.screen();
    s.signal(SIGTERM);  // a closed window keeps the game as Esc does
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
  }
  EXPECT_EQ(kept_field(dir, "guesses"), std::string(26, '.')) << "the fresh game replaced it";
  {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type(puzzle.right_keys().substr(0, 1));
    char a = puzzle.order[0];
    ASSERT_TRUE(
        guesses_become(s, expected_guesses(puzzle.lines[0], [&](char c) { return c == a ? puzzle.plain(c) : 0; })))
        << "the guess is made before the hang-up\n"
        << s.screen();
    s.hang_up();
    EXPECT_EQ(s.wait_exit(), 128 + SIGHUP);
  }
  EXPECT_NE(kept_field(dir, "guesses"), std::string(26, '.')) << "kept at a hang-up";
  PtyOptions other = options();
  other.args = {"--play", "-s", "43", "in.txt"};
  PtySession s(TANGLEWORD_PATH, other);
  ASSERT_TRUE(s.wait_for("Esc: leave", 24)) << s.screen();
  EXPECT_EQ(s.screen().find(puzzle.lines[0]), std::string::npos) << "43's puzzle, not 42's\n" << s.screen();
  leave(s, "Left with 0 of 8 letters; the game is kept.");
  EXPECT_EQ(kept_field(dir, "seed"), "43");
}

// Under nohup a closed window is no signal but the end of the keys: the
// game is kept all the same.
TEST_F(Kept, AHangUpWithSIGHUPIgnoredKeepsTheGame) {
  PtyOptions o = options();
  o.ignored = {SIGHUP};
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_NO_FATAL_FAILURE(shown(s));
  s.type(puzzle.right_keys().substr(0, 1));
  char a = puzzle.order[0];
  ASSERT_TRUE(
      guesses_become(s, expected_guesses(puzzle.lines[0], [&](char c) { return c == a ? puzzle.plain(c) : 0; })))
      << s.screen();
  s.hang_up();
  EXPECT_EQ(s.wait_exit(), 1);
  std::string guesses(26, '.');
  guesses[static_cast<size_t>(a - 'A')] = puzzle.plain(a);
  EXPECT_EQ(kept_field(dir, "guesses"), guesses);
}

TEST_F(Kept, ADamagedKeptFileIsPassedOverWithANote) {
  {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type(puzzle.right_keys().substr(0, 1));
    leave(s, "Left with 1 of 8 letters");
  }
  std::vector<fs::path> files = kept_files(dir);
  ASSERT_EQ(files.size(), 1u);
  std::string text = read_file(files[0]);
  size_t guesses = text.find("guesses ");
  std::string twice = text.substr(0, guesses) + "guesses QQ" + text.substr(guesses + 10);  // Q for two letters
  for (const std::string& damaged : {text.substr(0, text.size() / 2),
                                     std::string("\x7f"
                                                 "ELF\0\0",
                                                 6),
                                     twice}) {
    dir.write(fs::relative(files[0], dir.path()).string(), damaged);
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    EXPECT_TRUE(guesses_become(s, expected_guesses(puzzle.lines[0], [](char) { return '\0'; }))) << s.screen();
    leave(s, "Note: the kept game in ");
    EXPECT_TRUE(s.wait_for("a new game was started.")) << s.screen();
    EXPECT_TRUE(s.wait_for("the game is kept.")) << s.screen();
  }
  EXPECT_EQ(kept_field(dir, "seed"), kSeed) << "a good file in its place";
}

// Each solved game adds to the record beside the kept games: the count and
// the best time on the end line, the best the shortest, not the latest;
// with --no-clock the count alone. A damaged record starts again, with a note.
TEST_F(Kept, TheRecordOfSolvedGamesCountsThemAndKeepsTheBestTime) {
  fs::path record = dir / "state" / "tangleword" / "solved.record";
  auto solve = [&](const std::vector<std::string>& extra, const std::string& end) {
    PtyOptions o = options();
    o.args.insert(o.args.begin() + 1, extra.begin(), extra.end());
    PtySession s(TANGLEWORD_PATH, o);
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type(puzzle.right_keys());
    ASSERT_TRUE(s.wait_for("Solved", 24)) << s.screen();
    s.type("x");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(s.wait_for(end)) << s.screen();
  };
  ASSERT_NO_FATAL_FAILURE(solve({}, "with 0 hints; 1 solved, best 0:0"));
  EXPECT_TRUE(appear_in_order(read_file(record), {"tangleword record 1\nsolved 1\nbest "}));
  // The second game after a minute on the clock: the first's time stays the best.
  {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    leave(s, "Left with 0 of 8 letters; the game is kept.");
  }
  std::vector<fs::path> files = kept_files(dir);
  ASSERT_EQ(files.size(), 1u);
  std::string text = read_file(files[0]);
  dir.write(fs::relative(files[0], dir.path()).string(), text.substr(0, text.find("clock ")) + "clock 65000\n");
  ASSERT_NO_FATAL_FAILURE(solve({}, "with 0 hints; 2 solved, best 0:0"));
  std::istringstream lines(read_file(record));
  std::string first, solved, best;
  std::getline(lines, first);
  std::getline(lines, solved);
  std::getline(lines, best);
  EXPECT_EQ(solved, "solved 2");
  ASSERT_EQ(best.rfind("best ", 0), 0u) << best;
  EXPECT_LT(std::stol(best.substr(5)), 10'000) << "the first game's few seconds, not the second's minute";
  EXPECT_EQ(fs::status(record).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_NO_FATAL_FAILURE(solve({"--no-clock"}, "tangleword: Solved with 0 hints; 3 solved."));
  EXPECT_NE(read_file(record).find("solved 3\n"), std::string::npos);
  dir.write(fs::relative(record, dir.path()).string(), "tangleword record 1\nsolved many\nbest none\n");
  ASSERT_NO_FATAL_FAILURE(solve({}, "it starts again from this game."));
  EXPECT_NE(read_file(record).find("solved 1\n"), std::string::npos);
}

TEST_F(Kept, TheFolderKeepsTheHundredNewestGames) {
  fs::path folder = dir / "state" / "tangleword";
  fs::create_directories(folder);
  auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%016x.game", i);
    fs::path file = folder / name;
    std::ofstream(file) << "an older game\n";
    fs::last_write_time(file, now - std::chrono::hours(1000 - i));  // 0000...0.game the oldest
  }
  // What saves cut short left: the old one goes, the new one may be a save under way.
  for (const char* name : {".game-abcdef", ".game-ghijkl"}) std::ofstream(folder / name) << "tangleword game 1\n";
  fs::last_write_time(folder / ".game-abcdef", now - std::chrono::hours(25));
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  leave(s, "Left with 0 of 8 letters; the game is kept.");
  EXPECT_FALSE(fs::exists(folder / ".game-abcdef"));
  EXPECT_TRUE(fs::exists(folder / ".game-ghijkl"));
  fs::remove(folder / ".game-ghijkl");
  EXPECT_EQ(kept_files(dir).size(), 100u);
  EXPECT_FALSE(fs::exists(folder / "0000000000000000.game")) << "the oldest went";
  EXPECT_TRUE(fs::exists(folder / "0000000000000001.game"));
}

TEST_F(Kept, NoWritableStateFolderPlaysAndSaysItWasNotKept) {
  dir.write("state", "a file where the folder would be\n");
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  s.type(puzzle.right_keys().substr(0, 1));
  leave(s, "Left with 1 of 8 letters; the game could not be kept in ");
  EXPECT_TRUE(s.wait_for("tangleword: (Not a directory)")) << s.screen();
}

TEST_F(Play, TheClockStandsWhileSuspendedOrTooSmall) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  EXPECT_TRUE(s.wait_for(" 0:00 ", 24)) << s.screen();
  auto start = std::chrono::steady_clock::now();
  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_until([&] { return s.stopped(); }));
  std::this_thread::sleep_for(Wait(700));
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_for(puzzle.lines[0])) << s.screen();
  s.resize(8, 30);
  ASSERT_TRUE(s.wait_for("too small", 0)) << s.screen();
  std::this_thread::sleep_for(Wait(700));
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for(puzzle.lines[0])) << s.screen();
  s.type("\x03");
  EXPECT_EQ(s.wait_exit(), 130);
  auto elapsed = std::chrono::duration_cast<Wait>(std::chrono::steady_clock::now() - start).count();
  ASSERT_GE(elapsed, 1400);
  long counted = std::stol(kept_field(dir, "clock"));
  EXPECT_LT(counted, elapsed - 1000) << "the stop and the small screen were not counted";
}

TEST_F(Play, NoClockShowsNoTime) {
  PtyOptions o = options();
  o.args.insert(o.args.begin() + 1, "--no-clock");
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_NO_FATAL_FAILURE(shown(s));
  EXPECT_TRUE(s.wait_for("Esc: leave", 24));
  EXPECT_EQ(s.row(24).find("0:0"), std::string::npos) << s.row(24);
  s.type(puzzle.right_keys());
  EXPECT_TRUE(s.wait_for("Solved with 0 hints. Press any key to leave.", 24)) << s.screen();
  s.type("x");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(s.wait_for("tangleword: Solved with 0 hints; 1 solved.", 0)) << s.screen();
}

TEST_F(Play, UndoTakesBackAndClearKeepsTheHints) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  const std::string& line = puzzle.lines[0];
  char a = puzzle.order[0], b = puzzle.order[1], c = puzzle.order[2];
  auto with = [&](std::string letters) {
    return expected_guesses(line, [&](char x) { return letters.find(x) != std::string::npos ? puzzle.plain(x) : 0; });
  };
  s.type(puzzle.right_keys().substr(0, 1));
  s.type("?");
  s.type(puzzle.right_keys().substr(2, 1));
  ASSERT_TRUE(guesses_become(s, with({a, b, c}))) << s.screen();
  s.type("<");
  EXPECT_TRUE(guesses_become(s, with({a, b}))) << s.screen();
  s.type("#");
  EXPECT_TRUE(guesses_become(s, with({b}))) << "the hint stays\n" << s.screen();
  s.type("<");
  EXPECT_TRUE(guesses_become(s, with({a, b}))) << "the clearing taken back\n" << s.screen();
  s.type("<<");
  EXPECT_TRUE(guesses_become(s, with({}))) << "back to the start\n" << s.screen();
  EXPECT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 0); }));
  EXPECT_TRUE(s.wait_for("<: undo  #: clear", 24)) << s.row(24);
}

TEST_F(Play, ACheckUnderlinesTheWrongGuessesAndIsCounted) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  std::string keys = puzzle.right_keys();
  char wrong = 'Z';
  s.type(std::string(1, wrong) + keys.substr(1, 1));
  const std::string& line = puzzle.lines[0];
  char a = puzzle.order[0], b = puzzle.order[1];
  auto guess = [&](char c) { return c == a ? wrong : c == b ? puzzle.plain(c) : '\0'; };
  ASSERT_TRUE(guesses_become(s, expected_guesses(line, guess)));
  s.type("!");
  int at_a = static_cast<int>(line.find(a)), at_b = static_cast<int>(line.find(b));
  EXPECT_TRUE(s.wait_until([&] { return s.cell(0, at_a).underline; })) << "the wrong guess is marked";
  EXPECT_EQ(s.cell(0, at_a).fg, kBright + kRed);
  EXPECT_FALSE(s.cell(0, at_b).underline) << "a right one is not";
  s.type("\033[D\033[D");  // back onto the first letter: a new guess loses its mark
  s.type(keys.substr(0, 1));
  EXPECT_TRUE(s.wait_until([&] { return !s.cell(0, at_a).underline; })) << s.screen();
  s.type(keys.substr(2));
  EXPECT_TRUE(s.wait_for("with 0 hints and 1 check.", 24)) << s.screen();
}

// Rows of eight, two and eight letters: Up and Down keep the column of the first of them.
TEST_F(Play, TabGoesToAnOpenLetterAndUpAndDownKeepTheirColumn) {
  dir.write("rows.txt", "abcdefgh\nab\nabcdefgh\n");
  PtyOptions o = options();
  o.args.back() = "rows.txt";
  PtySession s(TANGLEWORD_PATH, o);
  Puzzle p = make_puzzle(dir, "rows.txt");
  ASSERT_TRUE(s.wait_for(p.lines[0], 1)) << s.screen();
  auto at = [&](int row, int column) {
    return s.wait_until([&] { return s.cursor_position() == std::make_pair(row, column); });
  };
  s.type("\033[F");  // End
  EXPECT_TRUE(at(1, 7)) << s.screen();
  s.type("\033[B");
  EXPECT_TRUE(at(4, 1)) << "the nearest on a short row";
  s.type("\033[B");
  EXPECT_TRUE(at(7, 7)) << "its column again";
  s.type("\033[5~");  // Page Up
  EXPECT_TRUE(at(1, 7)) << s.screen();
  s.type("\033[H");  // Home
  EXPECT_TRUE(at(1, 0));
  s.type(p.right_keys().substr(0, 2));  // a and b, everywhere; the cursor on the first c
  EXPECT_TRUE(at(1, 2));
  s.type("\033[6~");  // Page Down: the last row
  EXPECT_TRUE(at(7, 2)) << s.screen();
  s.type("\033[Z");  // Shift-Tab: back to an open letter, past the guessed b and a
  EXPECT_TRUE(at(1, 7)) << s.screen();
  s.type("\t");
  EXPECT_TRUE(at(7, 2)) << "past the a and b of the rows between\n" << s.screen();
  s.type("\033[C");
  EXPECT_TRUE(at(7, 3)) << "an arrow moves one letter";
  // The other forms terminals send for the same keys, and a modifier that changes nothing.
  const struct {
    const char* keys;
    int column;
  } forms[] = {{"\033[1~", 0}, {"\033[4~", 7}, {"\033OH", 0},    {"\033OF", 7},
               {"\033[7~", 0}, {"\033[8~", 7}, {"\033[1;5D", 6}, {"\033[1;2C", 7}};
  for (const auto& form : forms) {
    s.type(form.keys);
    EXPECT_TRUE(at(7, form.column)) << form.keys + 1;
  }
}

TEST_F(Play, AnArrowInTwoPiecesMovesTheCursorAndNothingReachesTheShell) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 0); }));
  s.type("\033");
  std::this_thread::sleep_for(Wait(150));
  s.type("[C");
  EXPECT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 1); })) << s.screen();
  EXPECT_EQ(s.wait_exit(Wait(100)), -1) << "the game goes on";
}

// Esc and, soon after, another key that begins with ESC (an arrow, or Esc
// again): the first is Esc alone, never a key of two parts that leaves
// "[C" behind as a guess of C.
TEST_F(Play, EscFollowedSoonByAnArrowLeavesWithNoGuess) {
  for (std::string then : {"\033[C", "\033"}) {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type("\033");
    std::this_thread::sleep_for(Wait(100));  // well within the wait for a sequence's rest
    s.type(then);
    EXPECT_EQ(s.wait_exit(), 0) << s.screen();
    std::string letters = std::to_string(puzzle.order.size());
    EXPECT_TRUE(s.wait_for("tangleword: Left with 0 of " + letters + " letters; the game is kept.")) << s.screen();
    EXPECT_EQ(s.take_pending_input(), "");
  }
}

// Esc, then soon a byte no sequence goes on with (the next command's first
// letter): Esc alone, at once, the byte no guess. After '[' or 'O' the rest
// of a sequence is still waited for.
TEST_F(Play, EscThenAnotherByteSoonLeavesAtOnceButBracketOrOWaitsForTheRest) {
  for (const char* then : {"l", "?"}) {
    PtySession s(TANGLEWORD_PATH, options());
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type("\033");
    std::this_thread::sleep_for(Wait(120));
    s.type(then);
    EXPECT_EQ(s.wait_exit(), 0) << then << "\n" << s.screen();
    EXPECT_TRUE(s.wait_for("tangleword: Left with 0 of ")) << s.screen();
  }
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 0); }));
  s.type("\033");
  std::this_thread::sleep_for(Wait(150));
  s.type("OC");  // Right in application mode, in two pieces
  EXPECT_TRUE(s.wait_until([&] { return s.cursor_position() == std::make_pair(1, 1); })) << s.screen();
  EXPECT_EQ(s.wait_exit(Wait(100)), -1) << "the game goes on";
}

TEST_F(Play, KeysTypedAfterTheEndNeverReachTheShell) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  s.type(puzzle.right_keys());
  ASSERT_TRUE(s.wait_for("Solved", 24)) << s.screen();
  s.signal(SIGSTOP);  // the rest is typed before the program reads any of it
  ASSERT_TRUE(s.wait_until([&] { return s.stopped(); }));
  s.type("xls -l\r");
  s.signal(SIGCONT);
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_EQ(s.take_pending_input(), "");
}

TEST_F(Play, KeysWhileTheTerminalIsTooSmallChangeNothing) {
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_NO_FATAL_FAILURE(shown(s));
  s.resize(8, 30);
  ASSERT_TRUE(s.wait_for("too small", 0)) << s.screen();
  s.type(puzzle.right_keys() + "?!#");
  // All read while small: the terminal hands typed bytes on a moment later,
  // so a queue seen empty at once may not have had them yet.
  std::this_thread::sleep_for(Wait(100));
  ASSERT_TRUE(s.wait_until([&] { return s.unread_input() == 0; }));
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for(puzzle.lines[0])) << s.screen();
  EXPECT_TRUE(guesses_become(s, expected_guesses(puzzle.lines[0], [](char) { return '\0'; }))) << s.screen();
  s.resize(8, 30);
  ASSERT_TRUE(s.wait_for("too small", 0)) << s.screen();
  s.type("\033");
  EXPECT_EQ(s.wait_exit(), 0) << "Esc still leaves";
}

TEST_F(Play, TheEndLineStaysOnTheShellsScreenAfterCtrlC) {
  dir.write("it's here.txt", kText);
  PtyOptions o = options();
  o.args = {"--play", "it's here.txt"};  // seeded by the clock: the seed is told too
  PtySession s(TANGLEWORD_PATH, o);
  ASSERT_TRUE(s.wait_for("Esc: leave", 24)) << s.screen();
  s.type("a");
  ASSERT_TRUE(s.wait_for("A", 0)) << s.screen();  // read before Ctrl-C, which drops what is not
  s.type("\x03");
  EXPECT_EQ(s.wait_exit(), 130);
  EXPECT_TRUE(s.wait_for("tangleword: Left with 1 of 8 letters; the game is kept.", 0)) << s.screen();
  EXPECT_TRUE(s.wait_for("tangleword: The seed is ", 1)) << s.screen();
  std::string told = shown_text(s);
  size_t command = told.find("tangleword --play --seed=");
  ASSERT_NE(command, std::string::npos) << s.screen();
  EXPECT_NE(told.find(" 'it'\\''s here.txt' makes this puzzle again.", command), std::string::npos)
      << "quoted for the shell\n"
      << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

// The letters only after a Ctrl-Z: the refusal comes with the note that says why.
TEST_F(Play, ATextWithNoLettersIsRefused) {
  for (std::string text : {std::string(), std::string("1, 2, 3!\n\n"), std::string("\x1ahello\n")}) {
    dir.write("none.txt", text);
    PtyOptions o = options();
    o.args.back() = "none.txt";
    PtySession s(TANGLEWORD_PATH, o);
    EXPECT_EQ(s.wait_exit(), 1) << s.screen();
    EXPECT_TRUE(s.wait_for("tangleword: The text has no letters to solve.")) << s.screen();
    EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049l", "no letters"})) << "after the screen";
    bool cut = text.find('\x1a') != std::string::npos;
    std::string note = "Note: the text of none.txt ended at a Ctrl-Z byte";
    EXPECT_EQ(s.output().find(note) != std::string::npos, cut) << s.screen();
    if (cut) {
      EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049l", note})) << "after the screen";
    }
    ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  }
}

// Past 16 MiB a game would hold too much: refused, never left to the out-of-memory killer.
TEST_F(Play, ATextTooLongToPlayIsRefused) {
  dir.write("long.txt", std::string((size_t{16} << 20) + 1, 'a'));
  PtyOptions o = options();
  o.args.back() = "long.txt";
  PtySession s(TANGLEWORD_PATH, o);
  EXPECT_EQ(s.wait_exit(), 1) << s.screen();
  EXPECT_TRUE(s.wait_for("tangleword: The text is too long to solve on the screen: 16777216 bytes at most.", 0))
      << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

// A pipe that gives its text slowly: the screen says so while it waits.
TEST_F(Play, ASlowPipeIsShownBeingReadAndAFailureIsSeenAfterTheScreen) {
  {
    PtyOptions o = options();
    o.args = {"--play", "-s", kSeed, "slow"};
    ASSERT_EQ(mkfifo((dir / "slow").c_str(), 0600), 0);
    PtySession s(TANGLEWORD_PATH, o);
    int fd = open((dir / "slow").c_str(), O_WRONLY);  // the program holds the other end
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(s.wait_for("Reading the text to solve...", 0)) << s.screen();
    ASSERT_EQ(write(fd, kText.data(), kText.size()), static_cast<ssize_t>(kText.size()));
    close(fd);
    ASSERT_NO_FATAL_FAILURE(shown(s));
    s.type("\033");
    EXPECT_EQ(s.wait_exit(), 0);
  }
  PtyOptions o = options();
  o.args.back() = "/proc/self/mem";  // opened, but its start cannot be read
  PtySession s(TANGLEWORD_PATH, o);
  EXPECT_EQ(s.wait_exit(), 1) << s.screen();
  EXPECT_TRUE(s.wait_for("tangleword: Cannot read /proc/self/mem!!  Program aborted.", 0)) << s.screen();
  EXPECT_TRUE(s.wait_for("tangleword: (Input/output error)", 1)) << s.screen();
  EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049h", "Reading", "\033[?1049l", "Cannot read"}))
      << "written after the screen was left";
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

// Esc or Ctrl-C while a pipe is slow to give the text: the run ends at
// once, and no game is kept of a text never shown.
TEST_F(Play, EscOrCtrlCWhileThePipeIsReadLeavesAtOnceKeepingNoGame) {
  const struct {
    const char* keys;
    int status;
  } ways[] = {{"\033", 0}, {"\x03", 130}};
  for (const auto& way : ways) {
    PtyOptions o = options();
    o.args = {"--play", "-s", kSeed, "slow"};
    fs::remove(dir / "slow");
    ASSERT_EQ(mkfifo((dir / "slow").c_str(), 0600), 0);
    PtySession s(TANGLEWORD_PATH, o);
    int fd = open((dir / "slow").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "Hello", 5), 5);  // some of the text, the rest never comes
    EXPECT_TRUE(s.wait_for("Reading the text to solve...", 0)) << s.screen();
    s.type(way.keys);
    EXPECT_EQ(s.wait_exit(), way.status) << s.screen();
    close(fd);
    if (way.status == 0) {
      EXPECT_TRUE(s.wait_for("tangleword: Left before the text was read; no game is kept.", 0)) << s.screen();
    }
    EXPECT_TRUE(kept_files(dir).empty());
    ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
  }
}

// Ctrl-C while the pipe's writer still runs: the writer dies of it, the
// shell takes the terminal back at once, and the game, left in the
// background, must still give the terminal back and end, not stop.
TEST_F(Play, CtrlCWhileThePipeIsReadEndsAfterTheShellTookTheTerminal) {
  PtyOptions o = options();
  o.args = {"--play", "-s", kSeed, "slow"};
  ASSERT_EQ(mkfifo((dir / "slow").c_str(), 0600), 0);
  PtySession s(TANGLEWORD_PATH, o);
  int fd = open((dir / "slow").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(s.wait_for("Reading the text to solve...", 0)) << s.screen();
  s.shell_takes_terminal();
  s.signal(SIGINT);
  EXPECT_EQ(s.wait_exit(), 128 + SIGINT) << (s.stopped() ? "stopped" : s.screen());
  close(fd);
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

}  // namespace
