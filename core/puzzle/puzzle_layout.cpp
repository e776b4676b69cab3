#include "core/puzzle/puzzle_layout.hpp"

#include <algorithm>
#include <string_view>

namespace {

// The row being filled is always the last.
struct Wrapping {
  PuzzleLayout& layout;   // what is built
  std::string_view text;  // the puzzle line being wrapped
  size_t line = 0;        // its number

  LayoutRow& row() { return layout.rows.back(); }
  void start_row(size_t at) { layout.rows.push_back({line, 0, at, at, layout.letters, 0}); }
  // The glyph of bytes [begin, end): a row's cells are its bytes in one stretch.
  void put(const Glyph& glyph, size_t begin, size_t end) {
    LayoutRow& r = row();
    if (r.end == r.begin) r.begin = begin;
    r.end = end;
    r.columns += glyph.width;
    if (glyph.letter != 0) {
      ++r.letters;
      ++layout.letters;
    }
  }
  // The word of bytes [begin, end), after the blanks (one byte each) that
  // stand before it in the line.
  void put_word(size_t begin, size_t end, int word_width, int blanks) {
    int width = layout.width;
    if (row().columns > 0 && row().columns + blanks + word_width > width) {
      start_row(begin);
      blanks = 0;
    } else if (row().columns == 0 && blanks + word_width > width) {
      blanks = 0;
    }
    for (size_t b = begin - static_cast<size_t>(blanks); b < begin; ++b) put({" ", 1, 0}, b, b + 1);
    for (size_t at = begin; at < end;) {
      size_t from = at;
      Glyph glyph = glyph_at(text, at);
      if (row().columns > 0 && row().columns + glyph.width > width) start_row(from);
      put(glyph, from, at);
    }
  }
};

}  // namespace

PuzzleLayout wrap_puzzle(std::span<const std::string> puzzle, int width) {
  PuzzleLayout layout;
  layout.width = width;
  layout.puzzle = puzzle;
  Wrapping wrapping{layout, {}, 0};
  for (size_t line = 0; line < puzzle.size(); ++line) {
    std::string_view text = puzzle[line];
    wrapping.text = text;
    wrapping.line = line;
    wrapping.start_row(0);
    for (size_t at = 0; at < text.size();) {
      int blanks = 0;
      size_t next = at;
      while (at < text.size() && is_blank(glyph_at(text, next))) {
        at = next;
        ++blanks;
      }
      if (at == text.size()) break;
      size_t first = at;
      int word_width = 0;
      for (next = at; at < text.size(); at = next) {
        Glyph glyph = glyph_at(text, next);
        if (is_blank(glyph)) break;
        word_width += glyph.width;
      }
      wrapping.put_word(first, at, word_width, blanks);
    }
  }
  return layout;
}

std::vector<LayoutCell> row_cells(const PuzzleLayout& layout, size_t row) {
  const LayoutRow& r = layout.rows[row];
  std::string_view text = layout.puzzle[r.line];
  std::vector<LayoutCell> cells;
  int column = 0;
  size_t occurrence = r.first;
  for (size_t at = r.begin; at < r.end;) {
    LayoutCell cell{glyph_at(text, at), column, 0};
    column += cell.glyph.width;
    if (cell.glyph.letter != 0) cell.occurrence = occurrence++;
    cells.push_back(std::move(cell));
  }
  return cells;
}

LetterPlace place_of(const PuzzleLayout& layout, size_t occurrence) {
  auto holds = std::partition_point(layout.rows.begin(), layout.rows.end(),
                                    [&](const LayoutRow& r) { return r.first + r.letters <= occurrence; });
  if (holds == layout.rows.end()) return {};
  size_t row = static_cast<size_t>(holds - layout.rows.begin());
  for (const LayoutCell& cell : row_cells(layout, row))
    if (cell.glyph.letter != 0 && cell.occurrence == occurrence) return {row, cell.column};
  return {row, 0};
}
