/*
 * Makes the printed sheet of a cryptogram: each wrapped puzzle row is followed by a row to write
 * on, where the given letters already stand, and the letter counts close the sheet. The letters to
 * give are drawn in a separate step, whose table, 0 for a letter not given, is what format_sheet
 * takes.
 */
#include "core/word/sheet.hpp"

#include <algorithm>
#include <vector>

#include "core/word/puzzle_layout.hpp"

namespace {

// item must be no longer than cell, or the unsigned difference wraps around.
void append_right_aligned(std::string& text, const std::string& item, size_t cell) {
  text.append(cell - item.size(), ' ');
  text += item;
}

void trim_end(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace

// Only letters the puzzle holds are drawn, each at most once; an n above their number gives them
// all.
LetterTable draw_given_letters(RandomGenerator& rng, const LetterMap& letter_map,
                               const LetterCounts& counts, int n) {
  std::vector<char> left;
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0) left.push_back(static_cast<char>('A' + i));
  LetterTable plain = plain_letters(letter_map);
  LetterTable given{};
  for (int drawn = 0; drawn < n && !left.empty(); ++drawn) {
    int16_t size = static_cast<int16_t>(left.size());
    int16_t k;
    // A draw outside 1 to size is thrown away and made again, so k - 1 is a valid index into left.
    do k = rng.random_between(size);
    while (k < 1 || k > size);
    char cipher = left[static_cast<size_t>(k - 1)];
    left.erase(left.begin() + (k - 1));
    size_t index = static_cast<size_t>(cipher - 'A');
    given[index] = plain[index];
  }
  return given;
}

std::string format_letter_count(const LetterCounts& counts) {
  size_t most = *std::max_element(counts.begin(), counts.end());
  // Room for the longest count and a blank before it, at least 3: a highest count of 7 gives cells
  // of 3, one of 1204 cells of 5.
  size_t cell = std::max<size_t>(3, std::to_string(most).size() + 1);
  std::string letters, numbers;
  for (size_t i = 0; i < counts.size(); ++i) {
    append_right_aligned(letters, std::string(1, static_cast<char>('A' + i)), cell);
    append_right_aligned(numbers, counts[i] == 0 ? "" : std::to_string(counts[i]), cell);
  }
  // A count of 0 is a blank cell, so a puzzle without Z would end this line in blanks; the letters
  // line ends in Z.
  trim_end(numbers);
  return letters + '\n' + numbers + '\n';
}

std::string format_sheet(std::span<const std::string> puzzle, int width, const LetterTable& given) {
  std::string sheet;
  // A line at a time: a long puzzle's layout is never held whole.
  for (const std::string& line : puzzle)
    for (const LayoutRow& row : wrap_puzzle(std::span(&line, 1), width).rows) {
      std::string writing;
      for (const LayoutCell& cell : row.cells) {
        sheet += cell.glyph.text;
        char letter = cell.glyph.letter;
        if (letter == 0 || given[static_cast<size_t>(letter - 'A')] == 0) continue;
        // Padded only when a given letter follows, so the row has no blanks at its end and stays
        // empty when nothing is given.
        writing.resize(static_cast<size_t>(cell.column), ' ');
        writing += given[static_cast<size_t>(letter - 'A')];
      }
      sheet += '\n';
      sheet += writing;
      sheet += '\n';
    }
  sheet += '\n';
  sheet += format_letter_count(count_letters(puzzle));
  return sheet;
}
