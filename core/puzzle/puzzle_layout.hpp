#pragma once
// The puzzle's lines wrapped at word boundaries to a width: the rows the
// printed sheet holds and the solving screen draws, each glyph in its column,
// each cipher letter numbered in reading order. The numbering does not depend
// on the width, so a place in the puzzle outlives a new layout after a resize.
// A row is held as the stretch of its line's bytes it shows, a few words for
// a row whatever it holds, so a long puzzle's layout stays small; its cells
// are worked out when asked for.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/text/glyphs.hpp"

struct LayoutCell {
  Glyph glyph;            // what stands there
  int column = 0;         // where it starts in its row, from 0
  size_t occurrence = 0;  // for a cipher letter (glyph.letter != 0): its number in reading order, from 0
};

struct LayoutRow {
  size_t line = 0;     // the puzzle line it is part of
  int columns = 0;     // the columns its cells take
  size_t begin = 0;    // the bytes of the line it shows, blanks between words included,
  size_t end = 0;      // none after the last word
  size_t first = 0;    // the number of its first cipher letter (of the next row's, when it holds none)
  size_t letters = 0;  // the cipher letters it holds
};

// Where one cipher letter's occurrence stands.
struct LetterPlace {
  size_t row = 0;  // index into PuzzleLayout::rows
  int column = 0;
};

struct PuzzleLayout {
  int width = 0;                        // the columns it was wrapped to
  std::span<const std::string> puzzle;  // the lines it lays out, which outlive it
  std::vector<LayoutRow> rows;          // at least one for each puzzle line, an empty line included
  size_t letters = 0;                   // the cipher letters' occurrences in all
};

// A row breaks at a run of blanks, which goes; a word wider than the width
// is broken where the width ends. Blanks at the end of a line go, and those
// at its start stay unless the first word would not fit after them.
// Every row holds at most width columns (a lone glyph wider than a tiny
// width excepted).
PuzzleLayout wrap_puzzle(std::span<const std::string> puzzle, int width);
// The row's glyphs left to right, each in its column.
std::vector<LayoutCell> row_cells(const PuzzleLayout& layout, size_t row);
// Where the occurrence stands (occurrence < layout.letters).
LetterPlace place_of(const PuzzleLayout& layout, size_t occurrence);
