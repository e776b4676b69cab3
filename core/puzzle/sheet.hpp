#pragma once
// The puzzle sheet of a cryptogram, for solving with a pencil: the puzzle in
// rows, a writing line under each, and the letter count with a row for the key.
//
//   LetterCounts counts = count_letters(puzzle);    // puzzle: the letter map's lines, each ended by LF
//   if (give > different_letters(counts)) ...       // the caller's error
//   LetterTable given = draw_given_letters(rng, letter_map, counts, give);  // right after the map
//   write_sheet(puzzle, width, given, put);  // or whole: format_sheet(puzzle, width, given)
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/random.hpp"
#include "core/puzzle/letter_map.hpp"
#include "core/puzzle/puzzle_letters.hpp"

constexpr int kSheetWidthDefault = 64;
constexpr int kSheetWidthLeast = 20;
constexpr int kSheetWidthMost = 200;
// The letter count may take this many columns however narrow the puzzle:
// two rows of 13 cells of three.
constexpr int kLetterCountColumns = 40;

// The widest line of a sheet of that width.
constexpr int sheet_columns(int width) { return std::max(width, kLetterCountColumns); }

// n different cipher letters of the puzzle, each drawn with one
// random_between over those not yet drawn, taken in alphabetical order
// (a draw outside the range is drawn again). Returns, for each cipher
// letter, the plain letter it stands for when it was drawn, else 0.
// n is at most different_letters(counts); more gives every letter.
LetterTable draw_given_letters(RandomGenerator& rng, const LetterMap& letter_map, const LetterCounts& counts, int n);

// The letters A to Z right-aligned in cells of three columns, beneath each
// how often it stands (blank for none) and beneath that the key's row: a
// '_', or the plain letter of a given one. The cells widen together so that
// a blank always stands before each count. The cells go in rows of 26, or
// 13, or as few as keep a line within columns, an empty line between two
// rows. LF line ends, no blanks at a line's end.
std::string format_letter_count(const LetterCounts& counts, const LetterTable& given, int columns);

// The puzzle's rows, each with its writing line beneath it (a '_' under
// every cipher letter, the plain letter under a given one, nothing under
// any other glyph) and an empty line after the pair. A paragraph (lines
// between lines with no glyph but blanks) whose lines all fit the width
// keeps them as rows; any other is refilled: its words a blank apart, each
// row as full as the next word allows, the first line's indentation kept,
// a word wider than the width broken where the width ends. An empty text
// line adds an empty line. Then the letter count, within sheet_columns.
// LF line ends, no blanks at a line's end, no form feed. The width is the
// caller's to check: kSheetWidthLeast to kSheetWidthMost.
std::string format_sheet(std::string_view puzzle, int width, const LetterTable& given);
// The same sheet in pieces of about kSheetPiece bytes, each handed to put as
// soon as it is made: memory beyond the puzzle is a piece's.
constexpr size_t kSheetPiece = 64 << 10;
void write_sheet(std::string_view puzzle, int width, const LetterTable& given,
                 const std::function<void(std::string_view)>& put);
