#pragma once
// The solving screen drawn from the state of a cryptogram being solved:
// the puzzle's rows with the guesses above the cipher letters (those a
// check found wrong underlined), the cursor and the other places of its
// letter marked, the strip of the 26 letters with their counts and guesses,
// and the status line with the keys and the clock. Below 40 x 10 it says
// the terminal is too small.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game/guess_board.hpp"
#include "core/game/play_clock.hpp"
#include "core/puzzle/puzzle_layout.hpp"

constexpr int kLeastRows = 10;
constexpr int kLeastColumns = 40;

// The keys besides letters, arrows and the editing pad: none a letter, none
// a terminal or a shell takes (Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q).
constexpr unsigned char kHintKeystroke = '?';
constexpr unsigned char kCheckKeystroke = '!';
constexpr unsigned char kUndoKey = '<';
constexpr unsigned char kClearKey = '#';

struct SolvingState {
  std::vector<std::string> puzzle;  // the cipher's lines
  GuessBoard board;                 // the guesses, the cursor, the hints
  PuzzleLayout layout;              // the puzzle wrapped to the screen's width
  size_t top = 0;                   // the first layout row shown: the cursor's row stays in view
  size_t shown_rows = 1;            // the puzzle rows the last frame showed: a page
  bool too_small = false;           // the last frame said the terminal is too small
  PlayClock clock;                  // the time the puzzle was on the screen
  bool show_clock = true;           // the clock on the status line and in the end line
  bool ended = false;               // solved (every letter guessed, when not sure): any key leaves
  std::string said;                 // told on the status line in place of the keys, until the next key
  std::string said_briefly;         // the same in fewer words, for a status line too narrow for it
};

// What the screen shows while the text is still being read.
void draw_reading_screen();
// Draws the whole screen again, wrapping the puzzle anew when the width changed.
void draw_solving_screen(SolvingState& state, int64_t now_ns);
// The time taken, as a clock shows it: 1:05, or 1:02:03 past an hour.
std::string time_taken(int64_t ns);
// The game's end as its status line and the shell's screen tell it:
// "Solved in 4:12 with 1 hint." or "Every letter has a guess.".
std::string end_text(const SolvingState& state, int64_t now_ns);
