#pragma once
// The state of a cryptogram being solved at the screen and its rules: the
// person's guess for each cipher letter, the cursor on one occurrence of a
// cipher letter, the hints given. Drawing and keys are the screen's part;
// the rows and columns come from a PuzzleLayout of the same puzzle.
//
//   GuessBoard board = make_guess_board(puzzle, letter_map);
//   PuzzleLayout layout = wrap_puzzle(puzzle, columns);  // again after a resize
//   a letter: put_guess   Backspace, Delete, space: take_back_guess   ?: give_hint
//   Right, Tab: cursor_next   Left, Shift-Tab: cursor_previous
//   Up, Down: cursor_up, cursor_down
//   the row to show, when the puzzle holds letters: layout.places[board.cursor].row
//   the strip: board.counts[i] and board.guesses[i] for the cipher letter 'A' + i
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/word/letter_map.hpp"
#include "core/word/puzzle_layout.hpp"
#include "core/word/puzzle_letters.hpp"

struct GuessBoard {
  std::vector<char> letters;  // the cipher letter of each occurrence, in reading order
  LetterTable truth{};        // for each cipher letter, the plain letter it stands for
  LetterTable guesses{};      // for each cipher letter, the person's guess, or 0
  LetterCounts counts{};      // how often each cipher letter stands, for the strip
  size_t cursor = 0;          // the occurrence under the cursor; 0 when there is none
  int hints = 0;              // hints that put a right letter in
};

// puzzle: the letter map's output lines, no line ends. The cursor on the first letter.
GuessBoard make_guess_board(std::span<const std::string> puzzle, const LetterMap& letter_map);

// The cipher letter under the cursor, or 0 when the puzzle holds none.
char cursor_letter(const GuessBoard& board);
// The cipher letter guessed as plain (either case), or 0.
char guessed_for(const GuessBoard& board, char plain);

// A letter typed (either case; anything else is ignored): the guess for the
// cipher letter under the cursor, wherever it stands. A letter guessed for
// another cipher letter moves from there. The cursor then goes on to the
// next occurrence without a guess, wrapping to the start; it stays when
// every letter has one.
void put_guess(GuessBoard& board, char letter);
// The guess for the cipher letter under the cursor taken back; the cursor stays.
void take_back_guess(GuessBoard& board);
// The right letter put in as put_guess would; counted unless it was there already.
void give_hint(GuessBoard& board);
// Every cipher letter holds its right letter (so too a puzzle without letters).
bool is_solved(const GuessBoard& board);

// The next or previous occurrence in reading order, wrapping at the ends.
void cursor_next(GuessBoard& board);
void cursor_previous(GuessBoard& board);
// The occurrence nearest in column on the closest row above or below that
// holds one (the left one of two as near); the cursor stays at the edge.
void cursor_up(GuessBoard& board, const PuzzleLayout& layout);
void cursor_down(GuessBoard& board, const PuzzleLayout& layout);
