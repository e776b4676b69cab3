/*
 * Checks how a cipher puzzle is shown and printed: bytes split into glyphs, lines wrapped into
 * rows of cells, and a paper sheet with writing lines under the text and a letter count at its
 * end. Small inputs are held against output written out in full. Longer texts from a seeded
 * generator are held against rules instead: rows fit the width, break only when full and lose no
 * letter. The sheet tests cut the formatted string back into lines and rely on its fixed pattern
 * of text row, writing row and empty line. Tests with given letters build the letter map first,
 * then draw from the same generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/puzzle/letter_map.hpp"
#include "core/puzzle/puzzle_layout.hpp"
#include "core/puzzle/puzzle_letters.hpp"
#include "core/puzzle/sheet.hpp"
#include "core/text/glyphs.hpp"

namespace {

std::string row_text(const PuzzleLayout& layout, size_t row) {
  std::string text;
  for (const LayoutCell& cell : row_cells(layout, row)) text += cell.glyph.text;
  return text;
}

// Splits at line feeds and drops them: "A\n\nB\n" gives A, an empty line and B. A tail without a
// line feed is left out of the result and fails the running test, though without stopping it.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends with a line end";
  return lines;
}

// Words of 1 to 30 letters, a blank apart: long lines to wrap.
std::vector<std::string> made_up_text(uint32_t seed) {
  std::vector<std::string> lines;
  for (int line = 0; line < 12; ++line) {
    std::string text;
    // The word count comes from the seed as the line before left it, so seed 7 starts with a line
    // of 7 words and 2024 with one of 24. The seed moves on once per word; at a multiple of 40
    // this line and those after it stay empty.
    int words = static_cast<int>(seed % 40);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      // A linear congruential step on an unsigned 32-bit value: overflow wraps by definition, so a
      // seed gives the same text on every platform. The length below uses the high bits because
      // the low bits of such a generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      size_t length = 1 + (seed >> 16) % 30;
      // Only capitals and single blanks come out, so a byte is a column and whatever is not a
      // blank is a cipher letter. The tests on made-up text count on both.
      for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + (seed >> (i % 16)) % 26);
    }
    lines.push_back(text);
  }
  return lines;
}

TEST(Glyphs, BytesAreShownAsTheScreenShowsThem) {
  struct Case {
    std::string line;
    std::vector<std::string> texts;
    std::vector<int> widths;
  };
  // Widths are columns on the screen. A byte from 0x80 up that is not part of a shown UTF-8
  // character is written as M- and the byte less 0x80: 0xe9 becomes 0x69, thus M-i, three columns.
  // One literal is cut in two before its A because a hex escape takes in all the hex digits that
  // follow it, and A is one.
  const Case cases[] = {
      {"Ab", {"A", "b"}, {1, 1}},
      {"\t\x01\x1b\x7f", {" ", "^A", "^[", "^?"}, {1, 2, 2, 2}},
      {"\xc3\xa9!", {"\xc3\xa9", "!"}, {1, 1}},             // a UTF-8 character
      {"\xff\xe9\xc1", {"M-^?", "M-i", "M-A"}, {4, 3, 3}},  // no UTF-8 at all
      {"\xc2\x85", {"M-B", "M-^E"}, {3, 4}},                // an encoded C1 control
      {"\xe2\x82"
       "A",
       {"M-b", "M-^B", "A"},
       {3, 4, 1}},                                    // cut short by a letter
      {"\xe2\xc3\xa9", {"M-b", "\xc3\xa9"}, {3, 1}},  // a new one starts
  };
  for (const Case& c : cases) {
    std::vector<Glyph> glyphs = split_glyphs(c.line);
    std::vector<std::string> texts;
    std::vector<int> widths;
    for (const Glyph& g : glyphs) {
      texts.push_back(g.text);
      widths.push_back(g.width);
    }
    EXPECT_EQ(texts, c.texts) << c.line;
    EXPECT_EQ(widths, c.widths) << c.line;
  }
  // The letter field is set for a capital that stands in the puzzle itself. A small letter gets 0,
  // and so does a byte whose notation merely contains a capital.
  std::vector<Glyph> glyphs = split_glyphs("aZ\xc1");
  EXPECT_EQ(glyphs[0].letter, 0);
  EXPECT_EQ(glyphs[1].letter, 'Z');
  EXPECT_EQ(glyphs[2].letter, 0) << "M-A is no cipher letter";
}

TEST(PuzzleLayout, WrapsAtWordsAndBreaksLongWordsAtTwenty) {
  const std::vector<std::string> puzzle = {
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG.",
      "",
      "  AN\tINDENTED,   LONGWORDTHATGOESONANDON!   ",
      "X\x01Y Z",
  };
  // At width 20 the blanks at a break belong to neither row, and the tab is shown as one blank.
  // The long word has 23 letters, so it fills a row with 20 and leaves DON! for the next.
  PuzzleLayout layout = wrap_puzzle(puzzle, 20);
  const std::vector<std::pair<size_t, std::string>> rows = {
      {0, "THE QUICK BROWN FOX"}, {0, "JUMPS OVER THE LAZY"},  {0, "DOG."}, {1, ""},
      {2, "  AN INDENTED,"},      {2, "LONGWORDTHATGOESONAN"}, {2, "DON!"}, {3, "X^AY Z"},
  };
  // The loop below indexes both lists by the same number, so a different row count has to end the
  // test here.
  ASSERT_EQ(layout.rows.size(), rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(layout.rows[r].line, rows[r].first) << "row " << r;
    EXPECT_EQ(row_text(layout, r), rows[r].second) << "row " << r;
  }
  // 35 letters in the first line and 33 in the third come before X.
  ASSERT_EQ(layout.letters, 71u);
  // Pairs of an occurrence and its row and column. Occurrences count cipher letters alone, through
  // the whole puzzle and from 0, while columns count what is shown: Y is occurrence 69 at column
  // 3, since X takes one column and ^A two.
  const std::vector<std::pair<size_t, LetterPlace>> places = {
      {0, {0, 0}},   {16, {1, 0}}, {34, {2, 2}}, {35, {4, 2}}, {45, {5, 0}},
      {64, {5, 19}}, {65, {6, 0}}, {68, {7, 0}}, {69, {7, 3}}, {70, {7, 5}},
  };
  for (const auto& [occurrence, place] : places) {
    EXPECT_EQ(place_of(layout, occurrence).row, place.row) << occurrence;
    EXPECT_EQ(place_of(layout, occurrence).column, place.column) << occurrence;
  }
  // The index is that of a cell, not a column: the cells are X, ^A and Y, so Y is cell 2 although
  // it stands at column 3.
  const LayoutCell y = row_cells(layout, 7)[2];
  EXPECT_EQ(y.glyph.letter, 'Y');
  EXPECT_EQ(y.column, 3);
  EXPECT_EQ(y.occurrence, 69u);
}

TEST(PuzzleLayout, RowsFitTheWidthLoseNothingAndBreakOnlyWhenFull) {
  for (uint32_t seed : {1u, 7u, 123u, 2024u}) {
    std::vector<std::string> puzzle = made_up_text(seed);
    for (int width : {20, 64, 200}) {
      PuzzleLayout layout = wrap_puzzle(puzzle, width);
      // Gathers the text again by source line without its blanks, since wrapping drops those at a
      // break. Any other byte lost, doubled or put in another line shows in the comparison at the
      // end.
      std::vector<std::string> kept(puzzle.size());
      for (size_t r = 0; r < layout.rows.size(); ++r) {
        std::string text = row_text(layout, r);
        ASSERT_LE(text.size(), static_cast<size_t>(width)) << "seed " << seed << " row " << r;
        ASSERT_EQ(layout.rows[r].columns, static_cast<int>(text.size()));
        ASSERT_TRUE(text.empty() || text.back() != ' ') << "row " << r;
        for (char c : text)
          if (c != ' ') kept[layout.rows[r].line] += c;
        // Two rows in a row from the same source line mean a break between them, so the first word
        // of the lower one must not have fitted above. At width 20, after a row of 15 columns, a
        // word of 5 needs 15 + 1 + 5 = 21 and may move down; one of 4 would make 20 and may not.
        if (r > 0 && layout.rows[r - 1].line == layout.rows[r].line) {
          ASSERT_NE(text.front(), ' ') << "a row goes on after a break without a blank";
          // A row of a single word has no blank, and find then returns npos; the minimum turns
          // that into the length of the row.
          size_t first_word = std::min(text.find(' '), text.size());
          ASSERT_GT(layout.rows[r - 1].columns + 1 + static_cast<int>(first_word), width)
              << "seed " << seed << " width " << width << " row " << r << ": it fitted above";
        }
      }
      for (size_t line = 0; line < puzzle.size(); ++line) {
        std::string letters = puzzle[line];
        std::erase(letters, ' ');
        ASSERT_EQ(kept[line], letters) << "seed " << seed << " line " << line;
      }
    }
  }
}

TEST(Sheet, WritingLinesHoldTheGivenLettersThenTheCount) {
  // The first paragraph has a line wider than 20: refilled. The second fits: kept.
  const std::string puzzle =
      "ABC DEFG, HIJ KLMNOP QR\n\nA-B\nA\x01"
      "A\tK   \n";
  // Indexed by cipher letter, holding the plain letter to print; 0 stands for a letter not given.
  // Here each A in the puzzle is read as T and each K as S.
  LetterTable given{};
  given['A' - 'A'] = 'T';
  given['K' - 'A'] = 'S';
  // The first line has 23 columns, so QR moves to a row of its own. A counts 4: one in ABC, one in
  // A-B and two in the last line. Letters that do not occur get no number, and the row of numbers
  // ends after R rather than in blanks.
  const std::string expected =
      "ABC DEFG, HIJ KLMNOP\n"
      "T__ ____  ___ S_____\n"
      "\n"
      "QR\n"
      "__\n"
      "\n"
      "\n"
      "A-B\n"
      "T _\n"
      "\n"
      "A\\x01A K\n"  // the control byte in a form no cipher letter takes
      "T    T S\n"
      "\n"
      "  A  B  C  D  E  F  G  H  I  J  K  L  M\n"
      "  4  2  1  1  1  1  1  1  1  1  2  1  1\n"
      "  T  _  _  _  _  _  _  _  _  _  S  _  _\n"
      "\n"
      "  N  O  P  Q  R  S  T  U  V  W  X  Y  Z\n"
      "  1  1  1  1  1\n"
      "  _  _  _  _  _  _  _  _  _  _  _  _  _\n";
  EXPECT_EQ(format_sheet(puzzle, 20, given), expected);
  EXPECT_EQ(format_sheet("", 20, {}).substr(0, 2), "\n ") << "the count after an empty line";
}

// What a pencil sees: a control byte or one that is no UTF-8 in small hex
// digits, never ^G or M-i that read as the cipher letters G and I; a UTF-8
// character as it is. Each takes its columns in the refilled rows.
TEST(Sheet, ABytesNotationIsNoCipherLetter) {
  const struct {
    std::string puzzle;
    int width;
    std::string rows;  // the sheet's start
  } cases[] = {
      {"AB\x07 CAF\xe9 \xc3\xa9T\n", 20, "AB\\x07 CAF\\xe9 \xc3\xa9T\n__     ___      _\n"},
      {"\x7f\x9b\x80 A\n", 20, "\\x7f\\x9b\\x80 A\n             _\n"},
      // A word broken at the width, the notation's four columns counted.
      {"ABCD\x01"
       "EFGH\x01"
       "IJKL\n",
       10, "ABCD\\x01EF\n____    __\n\nGH\\x01IJKL\n__    ____\n"},
  };
  // Compares just the start of the sheet, as the letter count follows. In the second case three
  // bytes of four columns and a blank put the mark under A at column 13.
  for (const auto& c : cases) EXPECT_EQ(format_sheet(c.puzzle, c.width, {}).substr(0, c.rows.size()), c.rows);
}

TEST(Sheet, ParagraphsRefilledAsAWholeVerseKeptIndentationKept) {
  const std::string puzzle =
      "   ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN ELEVEN\n"  // 58 columns
      "TWELVE\n"
      "THIRTEEN    FOURTEEN.\n"
      " \t \n"
      "SHORT LINES   STAY\n"
      "  AS THEY ARE\n";
  // One line over 30 columns makes the whole first paragraph refill: its short lines join and runs
  // of blanks shrink to one, but the indentation stays and counts, filling the first row to
  // exactly 30. The line of blanks and a tab parts the paragraphs like an empty one.
  const std::vector<std::string> rows = lines_of(format_sheet(puzzle, 30, {}));
  const std::vector<std::string> expected = {
      "   ONE TWO THREE FOUR FIVE SIX",
      "   ___ ___ _____ ____ ____ ___",
      "",
      "SEVEN EIGHT NINE TEN ELEVEN",
      "_____ _____ ____ ___ ______",
      "",
      "TWELVE THIRTEEN FOURTEEN.",
      "______ ________ ________",
      "",
      "",
      "SHORT LINES   STAY",
      "_____ _____   ____",
      "",
      "  AS THEY ARE",
      "  __ ____ ___",
      "",
  };
  ASSERT_GE(rows.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(expected.size())), expected);
}

// A made-up paragraph with a line wider than any width: every row within
// the width, each broken only where the next word would not fit, the words
// in order, a mark under each letter and nothing else, the count within
// the page.
TEST(Sheet, RefilledRowsFitBreakOnlyWhenFullAndLoseNothing) {
  for (uint32_t seed : {1u, 7u, 123u, 2024u}) {
    std::string puzzle;
    size_t longest = 0;
    for (const std::string& line : made_up_text(seed)) {
      if (line.empty()) continue;  // one paragraph
      (puzzle += line) += '\n';
      longest = std::max(longest, line.size());
    }
    // A paragraph that fits is kept as it is, so the line has to be wider than 200 for refilling
    // to happen at the largest width too.
    ASSERT_GT(longest, 200u);
    for (int width : {20, 31, 64, 200}) {
      std::vector<std::string> lines = lines_of(format_sheet(puzzle, width, {}));
      std::string kept, previous;
      size_t i = 0;
      auto count_starts = [](const std::string& line) {  // "A", blanks, "B": the count's letters
        size_t a = line.find_first_not_of(' ');
        return a != std::string::npos && line[a] == 'A' && a + 1 < line.size() && line[a + 1] == ' ' &&
               line.find_first_not_of(' ', a + 1) == line.find('B');
      };
      // Takes three lines at a time, the row, its writing line and an empty one, until the letter
      // count begins. The bound keeps the reads of the next two lines inside the list.
      for (; i + 2 < lines.size() && !count_starts(lines[i]); i += 3) {
        const std::string& row = lines[i];
        const std::string& writing = lines[i + 1];
        ASSERT_EQ(lines[i + 2], "") << "an empty line after each pair";
        ASSERT_FALSE(row.empty());
        ASSERT_LE(row.size(), static_cast<size_t>(width)) << row;
        ASSERT_NE(row.back(), ' ');
        ASSERT_EQ(row.find("  "), std::string::npos) << "refilled: one blank apart";
        std::string marks = row;
        for (char& c : marks) c = c == ' ' ? ' ' : '_';
        ASSERT_EQ(writing, marks);
        if (!previous.empty()) {
          size_t first_word = std::min(row.find(' '), row.size());
          ASSERT_GT(previous.size() + 1 + first_word, static_cast<size_t>(width)) << "it fitted above: " << row;
        }
        previous = row;
        kept += row + ' ';
      }
      // What is left is the letter count, which may use 40 columns even on a narrower page: 13
      // cells of three columns take 39.
      for (; i < lines.size(); ++i) ASSERT_LE(lines[i].size(), static_cast<size_t>(std::max(width, 40)));
      std::string all = puzzle;
      std::erase(all, ' '), std::erase(all, '\n'), std::erase(kept, ' ');
      ASSERT_EQ(kept, all) << "seed " << seed << " width " << width;
    }
  }
}

// A long sheet comes in pieces, none much over kSheetPiece: the sheet is
// never held whole.
TEST(Sheet, ALongSheetIsHandedOutInPieces) {
  std::string puzzle;
  while (puzzle.size() < 4 * kSheetPiece) puzzle += "ABC DEFG HIJ KLMNOP QRS TUV WXYZ\n\n";
  std::vector<size_t> pieces;
  std::string joined;
  // The pieces joined must equal the sheet formatted in one go, so nothing may be lost or repeated
  // where one piece ends and the next begins.
  write_sheet(puzzle, 20, {}, [&](std::string_view piece) {
    pieces.push_back(piece.size());
    joined += piece;
  });
  EXPECT_GT(pieces.size(), 4u);
  for (size_t size : pieces) EXPECT_LE(size, kSheetPiece + 1024);
  EXPECT_EQ(joined, format_sheet(puzzle, 20, {}));
  EXPECT_EQ(joined.substr(0, 46), "ABC DEFG HIJ KLMNOP\n___ ____ ___ ______\n\nQRS T");
}

// The count parsed cell by cell against the letters counted here: its rows
// of letters, counts and key marks, the cells cell columns wide.
void expect_count_rows(const std::string& rows, const std::string& puzzle_text, size_t cell, size_t per_row,
                       int columns) {
  std::vector<std::string> lines = lines_of(rows);
  // Rounds up: 26 letters at 9 to a row make 3 rows. Each has a line of letters, one of numbers
  // and one of key marks, with an empty line between rows, so 4 * 3 - 1 = 11 lines.
  size_t row_count = (26 + per_row - 1) / per_row;
  ASSERT_EQ(lines.size(), 4 * row_count - 1) << rows;
  for (size_t i = 0; i < 26; ++i) {
    // The first line of the letter's row and the column where its cell starts. With 9 cells of 5
    // columns to a row, K is letter 10: block 4, column 5.
    size_t block = 4 * (i / per_row), at = (i % per_row) * cell;
    if (i % per_row == 0 && block > 0) {
      EXPECT_EQ(lines[block - 1], "");
    }
    const std::string &letters = lines[block], &numbers = lines[block + 1], &key = lines[block + 2];
    ASSERT_LE(letters.size(), static_cast<size_t>(columns));
    char letter = static_cast<char>('A' + i);
    EXPECT_EQ(letters.substr(at, cell), std::string(cell - 1, ' ') + letter);
    EXPECT_EQ(key.substr(at, cell), std::string(cell - 1, ' ') + '_');
    auto n = std::count(puzzle_text.begin(), puzzle_text.end(), letter);
    // The line of numbers has no blanks at its end and may stop before this cell, where substr
    // would throw. A cell past the end, like one of blanks alone, counts as no number.
    std::string shown = numbers.size() > at ? numbers.substr(at, cell) : "";
    shown.erase(0, std::min(shown.find_first_not_of(' '), shown.size()));
    EXPECT_EQ(shown, n == 0 ? "" : std::to_string(n)) << letter;
    EXPECT_TRUE(numbers.empty() || numbers.back() != ' ');
  }
}

TEST(Sheet, LetterCountMatchesTheLettersInThePuzzleWithinThePage) {
  std::vector<std::string> lines = made_up_text(99);
  std::string puzzle = lines[0] + '\n' + lines[1] + "\nQQQ, Q! ?\n";  // punctuation is not counted
  LetterCounts counts = count_letters(puzzle);
  ASSERT_LT(*std::max_element(counts.begin(), counts.end()), 100u) << "fixture meant for three columns";
  // 26 cells of three columns need 78, so a width of 78 just holds them in one row and 64 takes
  // two rows of 13. Width 20 gets the count laid out for 40.
  for (auto [width, per_row] : {std::pair{64, 13}, {78, 26}, {200, 26}, {20, 13}}) {
    std::string sheet = format_sheet(puzzle, width, {});
    size_t count_start = sheet.find("  A  B  C");
    ASSERT_NE(count_start, std::string::npos);
    EXPECT_EQ(sheet.substr(count_start - 2, 2), "\n\n");
    expect_count_rows(sheet.substr(count_start), puzzle, 3, static_cast<size_t>(per_row), std::max(width, 40));
  }
  // Cells widen together, keeping a blank before every count, in as many rows as they need.
  std::string many = std::string(1234, 'E') + std::string(100, 'A') + "Z";
  // Four digits and a blank make cells of 5 columns. Width 64 has room for 12 of them, which means
  // three rows, and the letters are spread evenly: 9, 9 and 8.
  expect_count_rows(format_letter_count(count_letters(many), {}, 200), many, 5, 26, 200);
  expect_count_rows(format_letter_count(count_letters(many), {}, 64), many, 5, 9, 64);
  expect_count_rows(format_letter_count(count_letters(many), {}, 40), many, 5, 7, 40);
  std::string hundreds = std::string(100, 'A') + std::string(999, 'B');
  expect_count_rows(format_letter_count(count_letters(hundreds), {}, 64), hundreds, 4, 13, 64);
  expect_count_rows(format_letter_count(count_letters(hundreds), {}, 40), hundreds, 4, 9, 40);
}

TEST(Sheet, GivenLettersStandUnderEveryOccurrenceOfTheirCipherLetter) {
  const std::vector<std::string> plain = {"Pack my box with five dozen liquor jugs.",
                                          "Sphinx of black quartz, judge my vow!"};
  RandomGenerator rng;
  rng.seed_random(4711);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);
  std::vector<std::string> puzzle;
  std::string text;
  for (const std::string& line : plain) {
    translate_letters(letter_map, line, puzzle.emplace_back());
    (text += puzzle.back()) += '\n';
  }
  LetterTable given = draw_given_letters(rng, letter_map, count_letters(puzzle), 6);

  // Lines shorter than the width: kept, a column is a byte of the line.
  std::vector<std::string> sheet = lines_of(format_sheet(text, 64, given));
  std::set<char> shown;
  for (size_t line = 0; line < puzzle.size(); ++line) {
    EXPECT_EQ(sheet[3 * line], puzzle[line]);
    const std::string& writing = sheet[3 * line + 1];
    EXPECT_EQ(sheet[3 * line + 2], "");
    for (size_t c = 0; c < puzzle[line].size(); ++c) {
      char cipher = puzzle[line][c];
      bool letter = cipher >= 'A' && cipher <= 'Z';
      bool is_given = letter && given[static_cast<size_t>(cipher - 'A')] != 0;
      // The writing line carries no blanks at its end, so it can be shorter than the puzzle line,
      // for one thing under the closing full stop.
      char under = c < writing.size() ? writing[c] : ' ';
      if (is_given) {
        EXPECT_EQ(under, std::toupper(static_cast<unsigned char>(plain[line][c]))) << line << ":" << c;
        shown.insert(cipher);
      } else {
        EXPECT_EQ(under, letter ? '_' : ' ') << line << ":" << c;
      }
    }
  }
  // The six were drawn from letters counted in this puzzle, so each must have turned up under the
  // text at least once.
  EXPECT_EQ(shown.size(), 6u);
  // The key row holds the given letters in their cells.
  std::string key_rows;
  // The sheet ends with two blocks of three lines and an empty line between them, which puts the
  // key rows fifth from last and last. Joined they hold 26 cells of three columns, with the mark
  // in the last column of each.
  for (size_t i = sheet.size() - 5; i < sheet.size(); i += 4) key_rows += sheet[i];
  ASSERT_EQ(key_rows.size(), 78u);
  for (size_t i = 0; i < 26; ++i)
    EXPECT_EQ(key_rows[3 * i + 2], given[i] != 0 ? given[i] : '_') << static_cast<char>('A' + i);
}

TEST(Sheet, GiveDrawsDistinctLettersOfThePuzzleTheSameForTheSameSeed) {
  const std::vector<std::string> puzzle = {"HJQQO CXGQD", "OH, ZZZ."};  // nine letters: C D G H J O Q X Z
  const std::string holds = "CDGHJOQXZ";
  ASSERT_EQ(different_letters(count_letters(puzzle)), 9);
  std::set<std::string> draws;
  for (int16_t seed : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{12345}, int16_t{-32768}}) {
    for (int n : {0, 1, 4, 9}) {
      // Two generators with the same seed must make the same calls in the same order, the map and
      // then the draw, to end with the same letters.
      RandomGenerator rng, again;
      rng.seed_random(seed);
      again.seed_random(seed);
      LetterMap letter_map{};
      build_letter_map(rng, letter_map);
      build_letter_map(again, letter_map);
      LetterTable given = draw_given_letters(rng, letter_map, count_letters(puzzle), n);
      EXPECT_EQ(draw_given_letters(again, letter_map, count_letters(puzzle), n), given);
      std::string letters;
      for (size_t i = 0; i < 26; ++i) {
        if (given[i] == 0) continue;
        char cipher = static_cast<char>('A' + i);
        letters += cipher;
        EXPECT_NE(holds.find(cipher), std::string::npos) << cipher << " is not in the puzzle";
        std::string mapped;
        // Checks the draw backwards: the given plain letter, put through the map, must come out as
        // the cipher letter it is listed under.
        translate_letters(letter_map, std::string(1, given[i]), mapped);
        EXPECT_EQ(mapped, std::string(1, cipher)) << "the plain letter of " << cipher;
      }
      EXPECT_EQ(letters.size(), static_cast<size_t>(n)) << "seed " << seed;
      if (n == 4) draws.insert(letters);
      // Asking for as many letters as the puzzle has must give them all; the loop collects them
      // from A to Z, so they compare directly with the sorted list.
      if (n == 9) {
        EXPECT_EQ(letters, holds);
      }
    }
  }
  EXPECT_GT(draws.size(), 1u) << "the seed chooses the letters";
}

}  // namespace
