// tangleword --sheet through the real program: the puzzle is batch mode's,
// wrapped to the width, with writing lines, given letters and the letter
// count, each checked against what the test works out from batch mode's
// puzzle and the answer key.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

using Args = std::vector<std::string>;

const std::string kText =
    "Pack my box with five dozen liquor jugs, said the quartermaster.\r\n"
    "\r\n"
    "Tabs\tstay blanks; an extraordinarily-long-compound-word-to-break stands alone.\r\n"
    "Zebras quietly jog past vexed wharf kings.\r\n";

size_t words_of(const std::string& text) {
  std::istringstream in(text);
  size_t n = 0;
  for (std::string word; in >> word;) ++n;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A sheet taken apart: each puzzle row with its writing line, where the
// paragraph breaks stand, and the count's rows of letters, counts and key.
struct Sheet {
  std::vector<std::string> rows;
  std::vector<std::string> writing;
  std::vector<size_t> breaks;                             // an empty line of the text stands before rows[i]
  std::vector<std::string> letters, counts, key;          // the count, a row of cells each
  std::string letters_joined, counts_joined, key_joined;  // the rows of cells side by side
  std::vector<std::string> lines;                         // every line of the sheet
};

// "A", blanks, "B" (or "N" after the first 13 ...): a row of the count's letters,
// single capitals in order.
bool is_letters_row(const std::string& line, char first) {
  std::istringstream in(line);
  std::string token;
  char expected = first;
  for (; in >> token; ++expected)
    if (token.size() != 1 || token[0] != expected) return false;
  return expected > first + 1;
}

Sheet parse(const std::string& text) {
  Sheet sheet;
  std::vector<std::string> lines = lines_of(text);
  sheet.lines = lines;
  size_t i = 0;
  while (i < lines.size() && !is_letters_row(lines[i], 'A')) {
    if (lines[i].empty()) {
      sheet.breaks.push_back(sheet.rows.size());
      ++i;
      continue;
    }
    EXPECT_LT(i + 2, lines.size()) << text;
    if (i + 2 >= lines.size()) return sheet;
    sheet.rows.push_back(lines[i]);
    sheet.writing.push_back(lines[i + 1]);
    EXPECT_EQ(lines[i + 2], "") << "an empty line after each pair:\n" << text;
    i += 3;
  }
  EXPECT_TRUE(i > 0 && lines[i - 1].empty()) << "an empty line before the count:\n" << text;
  char next = 'A';
  while (i + 2 < lines.size() && is_letters_row(lines[i], next)) {
    sheet.letters.push_back(lines[i]);
    sheet.counts.push_back(lines[i + 1]);
    sheet.key.push_back(lines[i + 2]);
    next = static_cast<char>(next + words_of(lines[i]));
    i += 3;
    if (i < lines.size() && lines[i].empty() && next <= 'Z') ++i;
  }
  EXPECT_EQ(next, 'Z' + 1) << "every letter counted:\n" << text;
  EXPECT_EQ(i, lines.size()) << "nothing after the count:\n" << text;
  // Side by side, each row's cells padded to the row's full width.
  for (size_t r = 0; r < sheet.letters.size(); ++r) {
    size_t width = sheet.letters[r].size();
    sheet.letters_joined += sheet.letters[r];
    sheet.counts_joined += sheet.counts[r] + std::string(width - std::min(width, sheet.counts[r].size()), ' ');
    sheet.key_joined += sheet.key[r];
  }
  while (!sheet.counts_joined.empty() && sheet.counts_joined.back() == ' ') sheet.counts_joined.pop_back();
  return sheet;
}

// The words of text, at blanks.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}

class SheetRuns : public ::testing::Test {
 protected:
  SheetRuns() { dir.write("in.txt", kText); }
  RunResult run(Args args) {
    RunOptions options{std::move(args), {}, dir.path(), {}};
    options.stdout_is = Stdout::apart;
    options.no_terminal = true;
    return run_program(TANGLEWORD_PATH, options);
  }
  // Batch mode's puzzle with that seed, in Unix text, one line for each text line.
  std::vector<std::string> puzzle_lines(const std::string& seed) { return puzzle_lines_of(seed, "in.txt"); }
  std::vector<std::string> puzzle_lines_of(const std::string& seed, const std::string& input) {
    RunResult r = run({"-u", "--seed=" + seed, input});
    EXPECT_EQ(r.status, 0) << r.console;
    std::vector<std::string> lines = lines_of(r.output), single;
    for (size_t i = 0; i < lines.size(); i += 2) single.push_back(lines[i]);  // LF LF per line end
    return single;
  }
  TempDir dir;
};

// What a run with no letter given writes under a row: a mark under each letter.
std::string marks_under(const std::string& row) {
  std::string marks;
  for (char c : row) marks += c >= 'A' && c <= 'Z' ? '_' : ' ';
  while (!marks.empty() && marks.back() == ' ') marks.pop_back();
  return marks;
}

// No line of the sheet wider than the width, or 40 for the count.
void expect_within_page(const Sheet& sheet, int width) {
  for (const std::string& row : sheet.rows) EXPECT_LE(row.size(), static_cast<size_t>(width)) << row;
  for (const std::string& line : sheet.lines)
    EXPECT_LE(line.size(), static_cast<size_t>(std::max(width, 40))) << "-w " << width << ": " << line;
}

TEST_F(SheetRuns, EachRowFitsTheWidthAndTheWordsAreBatchModesPuzzle) {
  std::vector<std::string> puzzle = puzzle_lines("77");
  ASSERT_EQ(puzzle.size(), 4u);
  std::string expected_words;
  for (const std::string& line : puzzle) expected_words += line + "\n";
  std::replace(expected_words.begin(), expected_words.end(), '\t', ' ');
  for (int width : {20, 31, 64, 200}) {
    RunResult r = run({"--sheet", "--seed=77", "-w", std::to_string(width), "in.txt", "out.txt"});
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console, "");
    std::string text = dir.read("out.txt");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    EXPECT_EQ(text.find('\x1a'), std::string::npos);
    Sheet sheet = parse(text);
    expect_within_page(sheet, width);
    std::string joined;
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
      EXPECT_EQ(sheet.writing[i], marks_under(sheet.rows[i])) << "nothing given: a mark under each letter";
      joined += sheet.rows[i] + ' ';
    }
    // Every word of the puzzle is there, in order; only the longest is broken.
    std::vector<std::string> expected = words(expected_words), got = words(joined);
    if (width >= 64) {
      EXPECT_EQ(got, expected) << width;
      // The first line (64 columns) fits and is kept; the second paragraph,
      // of 78 and 42 columns, is refilled into two rows, with no orphan.
      EXPECT_EQ(sheet.rows[0], puzzle[0]);
      EXPECT_EQ(sheet.rows.size(), 3u);
    } else {
      std::string all_expected, all_got;
      for (auto& w : expected) all_expected += w;
      for (auto& w : got) all_got += w;
      EXPECT_EQ(all_got, all_expected) << width;
      const std::string& longest =
          *std::max_element(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.size() < b.size(); });
      ASSERT_GT(longest.size(), 31u);
      for (const std::string& word : got) {
        if (std::find(expected.begin(), expected.end(), word) != expected.end()) continue;
        EXPECT_NE(longest.find(word), std::string::npos) << word << " broken at width " << width;
      }
    }
    // The empty text line stays: the paragraphs apart by an empty line.
    EXPECT_EQ(sheet.breaks.size(), 1u) << text;
  }
}

// An ordinary quotation, lines of about 70 columns: at the default width
// the paragraph is refilled, every row as full as the next word allows (no
// word left alone on a row), one blank between words; the verse under it,
// all of whose lines fit, keeps its lines as they stand, indentation too.
TEST_F(SheetRuns, LongLinesRefilledWithNoOrphanVerseKeptLineForLine) {
  const std::string prose =
      "It was the best of times, it was the worst of times, it was the age of\n"
      "wisdom, it was the age of foolishness, it was the epoch of belief, it was\n"
      "the epoch of incredulity, it was the season of Light, it was the season\n"
      "of Darkness.\n";
  const std::vector<std::string> verse = {"  Roses are red,", "  violets are blue;", "sugar is  sweet,",
                                          "    and so are you."};
  std::string text = prose + "\n";
  for (const std::string& line : verse) text += line + "\n";
  dir.write("quote.txt", text);
  RunResult r = run({"--sheet", "-s", "8", "quote.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  Sheet sheet = parse(r.output);
  expect_within_page(sheet, 64);
  ASSERT_EQ(sheet.breaks, std::vector<size_t>{sheet.rows.size() - verse.size()}) << r.output;
  size_t prose_rows = sheet.breaks[0];
  std::string prose_joined;
  for (size_t i = 0; i < prose_rows; ++i) {
    const std::string& row = sheet.rows[i];
    EXPECT_EQ(row.find("  "), std::string::npos) << row;
    EXPECT_EQ(sheet.writing[i], marks_under(row));
    if (i + 1 < prose_rows) {
      size_t next_word = std::min(sheet.rows[i + 1].find(' '), sheet.rows[i + 1].size());
      EXPECT_GT(row.size() + 1 + next_word, 64u) << "the next word would have fitted: " << row;
    }
    prose_joined += row + ' ';
  }
  std::string plain_joined;
  for (char c : prose) plain_joined += c == '\n' ? ' ' : c;
  EXPECT_EQ(words(prose_joined).size(), words(plain_joined).size());
  EXPECT_EQ(prose_joined.size(), plain_joined.size()) << "the same words, a blank apart";
  for (size_t i = 0; i < verse.size(); ++i) {
    const std::string& row = sheet.rows[prose_rows + i];
    ASSERT_EQ(row.size(), verse[i].size());
    for (size_t c = 0; c < row.size(); ++c)
      EXPECT_EQ(row[c] == ' ', verse[i][c] == ' ') << "kept as it stands: " << row;
  }
}

TEST_F(SheetRuns, TheLetterCountIsThePuzzlesInCellsOfThreeWithARowForTheKey) {
  std::vector<std::string> puzzle = puzzle_lines("5");
  std::array<int, 26> counted{};
  for (const std::string& line : puzzle)
    for (char c : line)
      if (c >= 'A' && c <= 'Z') ++counted[static_cast<size_t>(c - 'A')];
  std::string expected;
  for (int n : counted) {
    std::string cell = n == 0 ? "" : std::to_string(n);
    expected += std::string(3 - cell.size(), ' ') + cell;
  }
  while (!expected.empty() && expected.back() == ' ') expected.pop_back();
  const std::string all_letters = "  A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S  T  U  V  W  X  Y  Z";
  // 78 columns: at the default width of 64 the count takes two rows of 13.
  for (auto [width, rows] : {std::pair{"64", 2u}, {"78", 1u}, {"20", 2u}}) {
    RunResult r = run({"--sheet", "-s", "5", "-w", width, "in.txt"});
    ASSERT_EQ(r.status, 0) << r.console;
    Sheet sheet = parse(r.output);
    EXPECT_EQ(sheet.letters.size(), rows) << r.output;
    EXPECT_EQ(sheet.letters_joined, all_letters);
    EXPECT_EQ(sheet.counts_joined, expected);
    std::string key;
    for (int i = 0; i < 26; ++i) key += "  _";
    EXPECT_EQ(sheet.key_joined, key);
  }
}

TEST_F(SheetRuns, CountsOfThreeAndFourDigitsWidenEveryCellWithinThePage) {
  dir.write("many.txt", std::string(1234, 'e') + " q " + std::string(321, 'z') + "\n");
  RunResult r = run({"--sheet", "-s", "5", "-w", "200", "many.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  Sheet sheet = parse(r.output);
  ASSERT_EQ(sheet.letters.size(), 1u);
  ASSERT_EQ(sheet.letters[0].size(), 26u * 5);
  EXPECT_EQ(sheet.letters[0].substr(0, 10), "    A    B");
  // Three letters stand: 1234, 321 and 1 under their cipher letters, each at its cell's right.
  std::vector<std::string> counts = words(sheet.counts[0]);
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::string>{"1", "1234", "321"}));
  size_t at = sheet.counts[0].find("1234");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(sheet.letters[0][at + 3], sheet.rows[0][0]) << "the count stands under its letter";
  EXPECT_EQ(sheet.key[0][at + 3], '_');
  // Narrower pages: as many rows of cells as the width, or 40, allows.
  for (int width : {20, 40, 64, 100}) {
    r = run({"--sheet", "-s", "5", "-w", std::to_string(width), "many.txt"});
    ASSERT_EQ(r.status, 0) << r.console;
    sheet = parse(r.output);
    expect_within_page(sheet, width);
    size_t per_row = static_cast<size_t>(std::max(width, 40)) / 5;
    EXPECT_EQ(sheet.letters.size(), (26 + per_row - 1) / per_row) << r.output;
    EXPECT_EQ(sheet.letters_joined.substr(0, 10), "    A    B");
  }
  dir.write("hundreds.txt", std::string(100, 'a') + "\n");
  r = run({"--sheet", "-s", "5", "-w", "20", "hundreds.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  sheet = parse(r.output);
  expect_within_page(sheet, 20);
  EXPECT_EQ(sheet.letters.size(), 3u) << "cells of four, nine to a row of 40:\n" << r.output;
}

TEST_F(SheetRuns, GivenLettersStandUnderEveryOccurrenceAsTheAnswerKeySays) {
  RunResult r = run({"--sheet", "-s", "1234", "--give=4", "-a", "key.txt", "-w", "40", "in.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  // The key's second table: the plain letter each cipher letter stands for.
  std::string stands_for;
  for (const std::string& line : lines_of(dir.read("key.txt")))
    if (line.rfind("Plain text:", 0) == 0) stands_for = line;
  ASSERT_EQ(stands_for.size(), 11u + 52);
  Sheet sheet = parse(r.output);
  std::map<char, char> given;
  std::map<char, int> occurrences, written;
  for (size_t i = 0; i < sheet.rows.size(); ++i) {
    const std::string& row = sheet.rows[i];
    const std::string& writing = sheet.writing[i];
    EXPECT_LE(writing.size(), row.size());
    for (size_t c = 0; c < row.size(); ++c) {
      char under = c < writing.size() ? writing[c] : ' ';
      if (row[c] < 'A' || row[c] > 'Z') {
        EXPECT_EQ(under, ' ') << "nothing under " << row[c];
        continue;
      }
      ++occurrences[row[c]];
      EXPECT_NE(under, ' ') << "a mark under every letter";
      if (under == '_') continue;
      ++written[row[c]];
      given[row[c]] = under;
      EXPECT_EQ(under, stands_for[11 + 2 * static_cast<size_t>(row[c] - 'A') + 1]) << row[c];
    }
  }
  EXPECT_EQ(given.size(), 4u);
  for (auto [cipher, plain] : given) EXPECT_EQ(written[cipher], occurrences[cipher]) << cipher;
  // The key's row: the given letters in their cells, a mark in every other.
  ASSERT_EQ(sheet.key_joined.size(), 78u);
  for (size_t i = 0; i < 26; ++i) {
    char cipher = static_cast<char>('A' + i);
    EXPECT_EQ(sheet.key_joined[3 * i + 2], given.count(cipher) ? given[cipher] : '_') << cipher;
  }
  // The same puzzle as batch mode with the seed, and the same answer key.
  std::string key = dir.read("key.txt");
  RunResult batch = run({"-s", "1234", "-u", "-a", "key2.txt", "in.txt"});
  EXPECT_EQ(dir.read("key2.txt"), key);
  std::string joined;
  for (const std::string& line : puzzle_lines("1234")) joined += line + ' ';
  std::string sheet_joined;
  for (const std::string& row : sheet.rows) sheet_joined += row + ' ';
  std::erase(joined, ' '), std::erase(joined, '\t'), std::erase(sheet_joined, ' ');
  EXPECT_EQ(sheet_joined, joined);
}

TEST_F(SheetRuns, GivingEveryLetterAndOneTooMany) {
  dir.write("abc.txt", "A cab, a bacca.\n");
  RunResult r = run({"--sheet", "-s", "9", "--give=3", "abc.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  Sheet sheet = parse(r.output);
  ASSERT_EQ(sheet.rows.size(), 1u);
  EXPECT_EQ(sheet.writing[0], "A CAB  A BACCA");
  r = run({"--sheet", "-s", "9", "--give=4", "abc.txt", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            "tangleword: The puzzle holds only 3 different letters, fewer than --give=4!!  Program aborted.\n");
  EXPECT_EQ(dir.read("out.txt"), "");
  // 65539 is 3 modulo 65536: a count of letters never wraps.
  r = run({"--sheet", "-s", "9", "--give=65539", "abc.txt", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            "tangleword: The puzzle holds only 3 different letters, fewer than --give=65539!!  Program aborted.\n");
  // Letters cut off by a Ctrl-Z: the refusal comes with the note that says why.
  dir.write("cut.txt",
            "ab\x1a"
            "cdefgh\n");
  r = run({"--sheet", "-s", "9", "--give=3", "cut.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            "tangleword: Note: the text of cut.txt ended at a Ctrl-Z byte; what follows it was not read.\n"
            "tangleword: The puzzle holds only 2 different letters, fewer than --give=3!!  Program aborted.\n");
}

// A Ctrl-Z ends the text as in batch mode: the line it cuts is kept up to
// it, and the note says that more of the file followed.
TEST_F(SheetRuns, TheTextBeforeACtrlZIsKeptWithItsNote) {
  dir.write("cz.txt", "hello there\x1asecret\n");
  dir.write("plain.txt", "hello there\n");
  RunResult r = run({"--sheet", "-s", "42", "cz.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console, "tangleword: Note: the text of cz.txt ended at a Ctrl-Z byte; what follows it was not read.\n");
  RunResult plain = run({"--sheet", "-s", "42", "plain.txt"});
  ASSERT_EQ(plain.status, 0) << plain.console;
  EXPECT_EQ(r.output, plain.output);
  EXPECT_EQ(parse(r.output).rows, std::vector<std::string>{puzzle_lines_of("42", "plain.txt").at(0)});
}

// A paragraph of one line of 16 MB is refilled within a few times its size
// (72 MiB of address space in all), its letters all counted; 16 MB of short
// lines take little more than the text (40 MiB).
TEST_F(SheetRuns, OneVeryLongLineWithinAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
  const std::string words = "pack my box with five dozen liquor jugs ";
  std::string line;
  while (line.size() < 16'000'000) line += words;
  dir.write("long.txt", line + "\n");
  RunOptions options{{"--sheet", "-s", "3", "long.txt"}, {}, dir.path(), {}};
  options.stdout_is = Stdout::apart;
  options.no_terminal = true;
  options.memory_limit = 72u << 20;
  RunResult r = run_program(TANGLEWORD_PATH, options);
  ASSERT_EQ(r.status, 0) << r.console;
  size_t rows = 0, letters = 0;
  for (size_t at = 0; at < r.output.size();) {
    size_t end = r.output.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::string_view row(r.output.data() + at, end - at);
    if (is_letters_row(std::string(row), 'A')) break;
    ASSERT_LE(row.size(), 64u);
    letters += static_cast<size_t>(std::count_if(row.begin(), row.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    ++rows;
    at = end + 1;
    at = r.output.find('\n', at) + 2;  // the writing line and the empty line
  }
  EXPECT_EQ(letters, static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) { return c != ' '; })));
  EXPECT_GT(rows, line.size() / 64);

  std::string lines;
  while (lines.size() < 16'000'000) lines += "a b\n";
  dir.write("lines.txt", lines);
  options.args = {"--sheet", "-s", "3", "lines.txt"};
  options.memory_limit = 40u << 20;
  r = run_program(TANGLEWORD_PATH, options);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output.find("\n\n ") + 2, lines.size() / 4 * 9)
      << "each line a row, its marks and an empty line; then the count";
}

TEST_F(SheetRuns, WithoutASeedItIsToldAsInBatchMode) {
  RunResult r = run({"--sheet", "in.txt", "out.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  std::string seed = told_seed(r.console);
  ASSERT_FALSE(seed.empty()) << r.console;
  std::string sheet = dir.read("out.txt");
  RunResult again = run({"--sheet", "--seed=" + seed, "in.txt"});
  EXPECT_EQ(again.output, sheet);
}

TEST_F(SheetRuns, CommandLinesThatCannotRun) {
  const struct {
    Args args;
    const char* error;
  } cases[] = {
      {{"--sheet", "-w", "19"}, "invalid width '19': a whole number from 20 to 200 is needed"},
      {{"--sheet", "--width=201"}, "invalid width '201': a whole number from 20 to 200 is needed"},
      {{"--sheet", "-w", "4x"}, "invalid width '4x': a whole number from 20 to 200 is needed"},
      // 65600 is 64 modulo 65536, as a seed would wrap: a width never does.
      {{"--sheet", "-w", "65600"}, "invalid width '65600': a whole number from 20 to 200 is needed"},
      {{"--sheet", "--give=99999999999"},
       "invalid number of letters to give '99999999999': a whole number from 0 is needed"},
      {{"--sheet", "--give=-1"}, "invalid number of letters to give '-1': a whole number from 0 is needed"},
      {{"-w", "40"}, "option '--width' needs '--sheet'"},
      {{"-s", "3", "--give=2"}, "option '--give' needs '--sheet'"},
  };
  for (const auto& c : cases) {
    Args args = c.args;
    args.push_back("in.txt");
    RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << c.error;
    EXPECT_EQ(r.console, std::string("tangleword: ") + c.error + "\nTry 'tangleword --help'.\n");
    EXPECT_EQ(r.output, "");
  }
}

}  // namespace
