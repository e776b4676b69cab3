#pragma once
// Whether a puzzle reads one way: whether the solver, from its text alone,
// gives its answer back and is sure of every letter; else the fewest
// letters to give away so that it would be, as the solver judges it, or a
// reading of some of its words other than the answer's.
#include <array>
#include <string>
#include <string_view>

struct PuzzleCheck {
  bool one_way = false;     // it reads one way once the letters of give are given (none: from its text alone)
  bool no_letters = false;  // there is nothing to read: no way at all
  std::string give;         // the cipher letters to give, in the order chosen; when even these do
                            // not make it one way, half the puzzle's different letters
  std::string solved;       // when it does not: some of its words as the answer reads them
  std::string other;        // and as they may read
};

// answer: the plain capital of each cipher letter of the puzzle, '.' where
// it does not occur. Letters are given one at a time, each a doubted letter
// of the closest other reading (the one that stands most often), and at most
// half the puzzle's different letters. When the solver's best reading is
// not the answer and even those letters do not rule it out, it may read
// that other way.
PuzzleCheck check_puzzle(std::string_view puzzle, const std::array<char, 26>& answer);
