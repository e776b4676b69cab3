#pragma once
// The solving screen drawn from the state of a cryptogram being solved:
// the puzzle's rows with the guesses above the cipher letters, the cursor
// and the other places of its letter marked, the strip of the 26 letters with
// their counts and guesses, and the status line. Below 40 x 10 it says the
// terminal is too small.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/word/guess_board.hpp"
#include "core/word/puzzle_layout.hpp"

constexpr int kLeastRows = 10;
constexpr int kLeastColumns = 40;

struct SolvingState {
  std::vector<std::string> puzzle;  // the letter map's lines
  GuessBoard board;                 // the guesses, the cursor, the hints
  PuzzleLayout layout;              // the puzzle wrapped to the screen's width
  size_t top = 0;                   // the first layout row shown: the cursor's row stays in view
  int64_t started_ns = 0;           // the monotonic clock when the puzzle was first shown
  int64_t solved_ns = -1;           // when every letter was right; -1 until then
};

// Draws the whole screen again, wrapping the puzzle anew when the width changed.
void draw_solving_screen(SolvingState& state);
// The time taken, as a clock shows it: 1:05, or 1:02:03 past an hour.
std::string time_taken(int64_t ns);
