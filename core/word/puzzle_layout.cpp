/*
 * Splits each puzzle line into glyphs, gathers them into words with the blanks before them, and
 * sets them on rows wrapped to the width. Each line opens a row of its own and put_word opens more
 * as room runs out, while put gives a glyph its column and a cipher letter the next occurrence
 * number.
 */
#include "core/word/puzzle_layout.hpp"

namespace {

// The row being filled is always the last.
struct Wrapping {
  PuzzleLayout& layout;  // what is built
  size_t line = 0;       // the puzzle line being wrapped

  LayoutRow& row() { return layout.rows.back(); }
  void start_row() {
    layout.rows.emplace_back();
    layout.rows.back().line = line;
  }
  void put(const Glyph& glyph) {
    LayoutRow& r = row();
    LayoutCell cell{glyph, r.columns, 0};
    if (glyph.letter != 0) {
      cell.occurrence = layout.places.size();
      layout.places.push_back({layout.rows.size() - 1, r.columns});
    }
    r.columns += glyph.width;
    r.cells.push_back(std::move(cell));
  }
  // One word, after the blanks that stand before it in the line.
  void put_word(std::span<const Glyph> word, int word_width, int blanks) {
    int width = layout.width;
    // With width 10, 6 columns filled and 1 blank, a word of 3 just fits; one of 4 would need 11
    // and starts a new row without the blank.
    if (row().columns > 0 && row().columns + blanks + word_width > width) {
      start_row();
      blanks = 0;
    } else if (row().columns == 0 && blanks + word_width > width) {
      blanks = 0;
    }
    for (int i = 0; i < blanks; ++i) put({" ", 1, 0});
    for (const Glyph& glyph : word) {
      // Breaks only a word wider than a whole row. Without the test for columns above 0, a glyph
      // wider than the width would leave an empty row before it.
      if (row().columns > 0 && row().columns + glyph.width > width) start_row();
      put(glyph);
    }
  }
};

}  // namespace

PuzzleLayout wrap_puzzle(std::span<const std::string> puzzle, int width) {
  PuzzleLayout layout;
  layout.width = width;
  Wrapping wrapping{layout};
  for (size_t line = 0; line < puzzle.size(); ++line) {
    wrapping.line = line;
    wrapping.start_row();
    std::vector<Glyph> glyphs = split_glyphs(puzzle[line]);
    std::span<const Glyph> all(glyphs);
    for (size_t i = 0; i < glyphs.size();) {
      int blanks = 0;
      for (; i < glyphs.size() && is_blank(glyphs[i]); ++i) ++blanks;
      // Blanks with no word after them are dropped here; the row begun for an empty or blank line
      // stays.
      if (i == glyphs.size()) break;
      size_t first = i;
      int word_width = 0;
      for (; i < glyphs.size() && !is_blank(glyphs[i]); ++i) word_width += glyphs[i].width;
      wrapping.put_word(all.subspan(first, i - first), word_width, blanks);
    }
  }
  return layout;
}
