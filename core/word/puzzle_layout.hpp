#pragma once
// The puzzle's lines wrapped at word boundaries to a width: the rows the
// printed sheet holds and the solving screen draws, each glyph in its column,
// each cipher letter numbered in reading order. The numbering does not depend
// on the width, so a place in the puzzle outlives a new layout after a resize.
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
  std::vector<LayoutCell> cells;  // left to right, blanks between words included, none after the last word
  size_t line = 0;                // the puzzle line it is part of
  int columns = 0;                // the columns its cells take
};

// Where one cipher letter's occurrence stands.
struct LetterPlace {
  size_t row = 0;  // index into PuzzleLayout::rows
  int column = 0;
};

struct PuzzleLayout {
  int width = 0;                    // the columns it was wrapped to
  std::vector<LayoutRow> rows;      // at least one for each puzzle line, an empty line included
  std::vector<LetterPlace> places;  // for each cipher letter's occurrence, in reading order
};

// A row breaks at a run of blanks, which goes; a word wider than the width
// is broken where the width ends. Blanks at the end of a line go, and those
// at its start stay unless the first word would not fit after them.
// Every row holds at most width columns (a lone glyph wider than a tiny
// width excepted).
PuzzleLayout wrap_puzzle(std::span<const std::string> puzzle, int width);
