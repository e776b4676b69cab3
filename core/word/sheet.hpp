#pragma once
// The puzzle sheet of a cryptogram, for solving with a pencil: the puzzle
// wrapped to a width, a writing line under each row, and the letter count.
//
//   LetterCounts counts = count_letters(puzzle);    // puzzle: the letter map's lines, no line ends
//   if (give > different_letters(counts)) ...       // the caller's error
//   LetterTable given = draw_given_letters(rng, letter_map, counts, give);  // right after the map
//   std::string text = format_sheet(puzzle, width, given);  // + kFormFeed when printed
#include <span>
#include <string>

#include "core/word/letter_map.hpp"
#include "core/word/puzzle_letters.hpp"
#include "core/base/random.hpp"

constexpr int kSheetWidthDefault = 64;
constexpr int kSheetWidthLeast = 20;
constexpr int kSheetWidthMost = 200;

// n different cipher letters of the puzzle, each drawn with one
// random_between over those not yet drawn, taken in alphabetical order
// (a draw outside the range is drawn again). Returns, for each cipher
// letter, the plain letter it stands for when it was drawn, else 0.
// n is at most different_letters(counts); more gives every letter.
LetterTable draw_given_letters(RandomGenerator& rng, const LetterMap& letter_map,
                               const LetterCounts& counts, int n);

// The letters A to Z in one row, right-aligned in cells of three columns,
// and beneath them how often each stands (blank for none). The cells widen
// together so that a blank always stands before each count. LF line ends.
std::string format_letter_count(const LetterCounts& counts);

// Each row of the puzzle wrapped to width (see wrap_puzzle) and beneath it
// its writing line: blank but for the plain letter under each occurrence of
// a given cipher letter. Then an empty line and the letter count. LF line
// ends, no blanks at a line's end, no form feed. The width is the caller's
// to check: kSheetWidthLeast to kSheetWidthMost.
std::string format_sheet(std::span<const std::string> puzzle, int width, const LetterTable& given);
