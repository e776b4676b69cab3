#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/text/glyphs.hpp"
#include "core/word/letter_map.hpp"
#include "core/word/puzzle_layout.hpp"
#include "core/word/puzzle_letters.hpp"
#include "core/word/sheet.hpp"

namespace {

std::string row_text(const LayoutRow& row) {
  std::string text;
  for (const LayoutCell& cell : row.cells) text += cell.glyph.text;
  return text;
}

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
    int words = static_cast<int>(seed % 40);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      seed = seed * 1103515245u + 12345u;
      size_t length = 1 + (seed >> 16) % 30;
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
  const Case cases[] = {
      {"Ab", {"A", "b"}, {1, 1}},
      {"\t\x01\x1b\x7f", {" ", "^A", "^[", "^?"}, {1, 2, 2, 2}},
      {"\xc3\xa9!", {"\xc3\xa9", "!"}, {1, 1}},                   // a UTF-8 character
      {"\xff\xe9\xc1", {"M-^?", "M-i", "M-A"}, {4, 3, 3}},         // no UTF-8 at all
      {"\xc2\x85", {"M-B", "M-^E"}, {3, 4}},                       // an encoded C1 control
      {"\xe2\x82" "A", {"M-b", "M-^B", "A"}, {3, 4, 1}},           // cut short by a letter
      {"\xe2\xc3\xa9", {"M-b", "\xc3\xa9"}, {3, 1}},               // a new one starts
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
  PuzzleLayout layout = wrap_puzzle(puzzle, 20);
  const std::vector<std::pair<size_t, std::string>> rows = {
      {0, "THE QUICK BROWN FOX"}, {0, "JUMPS OVER THE LAZY"}, {0, "DOG."},
      {1, ""},
      {2, "  AN INDENTED,"},      {2, "LONGWORDTHATGOESONAN"}, {2, "DON!"},
      {3, "X^AY Z"},
  };
  ASSERT_EQ(layout.rows.size(), rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(layout.rows[r].line, rows[r].first) << "row " << r;
    EXPECT_EQ(row_text(layout.rows[r]), rows[r].second) << "row " << r;
  }
  // 35 letters in the first line and 33 in the third come before X.
  ASSERT_EQ(layout.places.size(), 71u);
  const std::vector<std::pair<size_t, LetterPlace>> places = {
      {0, {0, 0}}, {16, {1, 0}}, {34, {2, 2}}, {35, {4, 2}}, {45, {5, 0}},
      {64, {5, 19}}, {65, {6, 0}}, {68, {7, 0}}, {69, {7, 3}}, {70, {7, 5}},
  };
  for (const auto& [occurrence, place] : places) {
    EXPECT_EQ(layout.places[occurrence].row, place.row) << occurrence;
    EXPECT_EQ(layout.places[occurrence].column, place.column) << occurrence;
  }
  const LayoutCell& y = layout.rows[7].cells[2];
  EXPECT_EQ(y.glyph.letter, 'Y');
  EXPECT_EQ(y.column, 3);
  EXPECT_EQ(y.occurrence, 69u);
}

TEST(PuzzleLayout, RowsFitTheWidthLoseNothingAndBreakOnlyWhenFull) {
  for (uint32_t seed : {1u, 7u, 123u, 2024u}) {
    std::vector<std::string> puzzle = made_up_text(seed);
    for (int width : {20, 64, 200}) {
      PuzzleLayout layout = wrap_puzzle(puzzle, width);
      std::vector<std::string> kept(puzzle.size());
      for (size_t r = 0; r < layout.rows.size(); ++r) {
        std::string text = row_text(layout.rows[r]);
        ASSERT_LE(text.size(), static_cast<size_t>(width)) << "seed " << seed << " row " << r;
        ASSERT_EQ(layout.rows[r].columns, static_cast<int>(text.size()));
        ASSERT_TRUE(text.empty() || text.back() != ' ') << "row " << r;
        for (char c : text)
          if (c != ' ') kept[layout.rows[r].line] += c;
        if (r > 0 && layout.rows[r - 1].line == layout.rows[r].line) {
          ASSERT_NE(text.front(), ' ') << "a row goes on after a break without a blank";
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
  const std::vector<std::string> puzzle = {"ABC DEFG, HIJ KLMNOP QR", "", "A-B", "A\x01" "A\tK"};
  LetterTable given{};
  given['A' - 'A'] = 'T';
  given['K' - 'A'] = 'S';
  const std::string expected =
      "ABC DEFG, HIJ KLMNOP\n"
      "T             S\n"
      "QR\n"
      "\n"
      "\n"
      "\n"
      "A-B\n"
      "T\n"
      "A^AA K\n"
      "T  T S\n"
      "\n"
      "  A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S  T  U  V  W  X  Y  Z\n"
      "  4  2  1  1  1  1  1  1  1  1  2  1  1  1  1  1  1  1\n";
  EXPECT_EQ(format_sheet(puzzle, 20, given), expected);
}

// The count row parsed cell by cell against the letters counted here.
void expect_count_rows(const std::string& rows, const std::string& puzzle_text, size_t cell) {
  std::vector<std::string> lines = lines_of(rows);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 26 * cell);
  for (size_t i = 0; i < 26; ++i) {
    char letter = static_cast<char>('A' + i);
    EXPECT_EQ(lines[0].substr(i * cell, cell), std::string(cell - 1, ' ') + letter);
    auto n = std::count(puzzle_text.begin(), puzzle_text.end(), letter);
    std::string shown = lines[1].size() > i * cell ? lines[1].substr(i * cell, cell) : "";
    std::string expected = n == 0 ? "" : std::to_string(n);
    shown.erase(0, shown.find_first_not_of(' ') == std::string::npos ? shown.size()
                                                                      : shown.find_first_not_of(' '));
    EXPECT_EQ(shown, expected) << letter;
  }
  EXPECT_TRUE(lines[1].empty() || lines[1].back() != ' ');
}

TEST(Sheet, LetterCountMatchesTheLettersInThePuzzle) {
  std::vector<std::string> puzzle = made_up_text(99);
  puzzle.resize(2);
  puzzle.push_back("QQQ, Q! ?");  // punctuation is not counted
  std::string all;
  for (const std::string& line : puzzle) all += line;
  LetterCounts counts = count_letters(puzzle);
  ASSERT_LT(*std::max_element(counts.begin(), counts.end()), 100u) << "fixture meant for three columns";
  std::string sheet = format_sheet(puzzle, 64, {});
  size_t count_start = sheet.rfind("\n\n") + 2;
  expect_count_rows(sheet.substr(count_start), all, 3);
  EXPECT_EQ(sheet.find("  A  B  C"), count_start) << "the letter row is 78 columns";

  // Cells widen together, keeping a blank before every count.
  std::string many = std::string(1234, 'E') + std::string(100, 'A') + "Z";
  expect_count_rows(format_letter_count(count_letters(std::vector<std::string>{many})), many, 5);
  std::string hundreds = std::string(100, 'A') + std::string(999, 'B');
  expect_count_rows(format_letter_count(count_letters(std::vector<std::string>{hundreds})), hundreds, 4);
}

TEST(Sheet, GivenLettersStandUnderEveryOccurrenceOfTheirCipherLetter) {
  const std::vector<std::string> plain = {"Pack my box with five dozen liquor jugs.",
                                          "Sphinx of black quartz, judge my vow!"};
  RandomGenerator rng;
  rng.seed_random(4711);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);
  std::vector<std::string> puzzle;
  for (const std::string& line : plain) translate_letters(letter_map, line, puzzle.emplace_back());
  LetterTable given = draw_given_letters(rng, letter_map, count_letters(puzzle), 6);

  // Lines shorter than the width: a column is a byte of the line.
  std::vector<std::string> sheet = lines_of(format_sheet(puzzle, 64, given));
  std::set<char> shown;
  for (size_t line = 0; line < puzzle.size(); ++line) {
    EXPECT_EQ(sheet[2 * line], puzzle[line]);
    const std::string& writing = sheet[2 * line + 1];
    for (size_t c = 0; c < puzzle[line].size(); ++c) {
      char cipher = puzzle[line][c];
      bool is_given = cipher >= 'A' && cipher <= 'Z' && given[static_cast<size_t>(cipher - 'A')] != 0;
      char under = c < writing.size() ? writing[c] : ' ';
      if (is_given) {
        EXPECT_EQ(under, std::toupper(static_cast<unsigned char>(plain[line][c]))) << line << ":" << c;
        shown.insert(cipher);
      } else {
        EXPECT_EQ(under, ' ') << line << ":" << c;
      }
    }
  }
  EXPECT_EQ(shown.size(), 6u);
}

TEST(Sheet, GiveDrawsDistinctLettersOfThePuzzleTheSameForTheSameSeed) {
  const std::vector<std::string> puzzle = {"HJQQO CXGQD", "OH, ZZZ."};  // nine letters: C D G H J O Q X Z
  const std::string holds = "CDGHJOQXZ";
  ASSERT_EQ(different_letters(count_letters(puzzle)), 9);
  std::set<std::string> draws;
  for (int16_t seed : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{12345}, int16_t{-32768}}) {
    for (int n : {0, 1, 4, 9}) {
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
        translate_letters(letter_map, std::string(1, given[i]), mapped);
        EXPECT_EQ(mapped, std::string(1, cipher)) << "the plain letter of " << cipher;
      }
      EXPECT_EQ(letters.size(), static_cast<size_t>(n)) << "seed " << seed;
      if (n == 4) draws.insert(letters);
      if (n == 9) {
        EXPECT_EQ(letters, holds);
      }
    }
  }
  EXPECT_GT(draws.size(), 1u) << "the seed chooses the letters";
}

}  // namespace
