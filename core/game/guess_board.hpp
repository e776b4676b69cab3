#pragma once
// The state of a cryptogram being solved at the screen and its rules: the
// person's guess for each cipher letter, the cursor on one occurrence of a
// cipher letter, the hints and checks given, the changes that can be taken
// back. Drawing and keys are the screen's part; the rows and columns come
// from a PuzzleLayout of the same puzzle.
//
//   GuessBoard board = make_guess_board(puzzle, letter_map);
//   PuzzleLayout layout = wrap_puzzle(puzzle, columns);  // again after a resize
//   a letter: put_guess   Backspace, Delete, space: take_back_guess   ?: give_hint
//   undo_change   clear_guesses   check_guesses
//   Right: cursor_next   Left: cursor_previous   Tab, Shift-Tab: cursor_next_open, cursor_previous_open
//   Up, Down: cursor_up, cursor_down (given the column to keep)   Home, End: cursor_row_start, cursor_row_end
//   Page Up, Page Down: cursor_rows
//   the row to show, when the puzzle holds letters: place_of(layout, board.play.cursor).row
//   the strip: board.counts[i] and board.play.guesses[i] for the cipher letter 'A' + i
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/puzzle/letter_map.hpp"
#include "core/puzzle/puzzle_layout.hpp"
#include "core/puzzle/puzzle_letters.hpp"

// Bit i stands for the cipher letter 'A' + i.
using LetterSet = uint32_t;

// What the person has made of a board: what a change alters, an undo step
// takes back (but the counts: a hint's letter was seen) and a kept game holds.
struct BoardPlay {
  LetterTable guesses{};       // for each cipher letter, the person's guess, or 0
  LetterSet hinted = 0;        // letters whose guess a hint put in: clearing keeps them
  LetterSet marked_wrong = 0;  // guesses the last check found wrong, until they change
  size_t cursor = 0;           // the occurrence under the cursor; 0 when there is none
  int hints = 0;               // hints that put a right letter in
  int checks = 0;              // checks asked for while some guess stood
};

// The changes kept for taking back; older ones are forgotten.
constexpr size_t kMostSteps = 1000;

struct GuessBoard {
  std::vector<char> letters;     // the cipher letter of each occurrence, in reading order
  LetterTable truth{};           // for each cipher letter, the plain letter it stands for
  LetterSet doubted = 0;         // letters whose truth may read otherwise: no hint or check tells them
  LetterCounts counts{};         // how often each cipher letter stands, for the strip
  BoardPlay play;                // the guesses, marks, cursor and counts now
  std::vector<BoardPlay> steps;  // the play before each change, the latest last
};

// puzzle: the letter map's output lines, no line ends. The cursor on the first letter.
GuessBoard make_guess_board(std::span<const std::string> puzzle, const LetterMap& letter_map);
// The same for a puzzle whose answer is given as a table, some letters of it
// doubted: a doubted letter gets no hint and no check, and any guess for it
// will do at the end.
GuessBoard make_guess_board(std::span<const std::string> puzzle, const LetterTable& answer, LetterSet doubted);

// The cipher letter under the cursor, or 0 when the puzzle holds none.
char cursor_letter(const GuessBoard& board);
// The cipher letter guessed as plain (either case), or 0.
char guessed_for(const GuessBoard& board, char plain);
// The letter set's bit for the cipher letter.
inline LetterSet letter_bit(char cipher) { return LetterSet{1} << (cipher - 'A'); }
// Whether hints and checks may tell the cipher letter's truth.
inline bool is_sure_of(const GuessBoard& board, char cipher) { return !(board.doubted & letter_bit(cipher)); }
// Whether they may tell any letter's: some letter of the puzzle is not doubted.
bool any_sure(const GuessBoard& board);
// The puzzle's letters left to the person's judgement.
int doubted_letters(const GuessBoard& board);

// A letter typed (either case; anything else is ignored): the guess for the
// cipher letter under the cursor, wherever it stands. A letter guessed for
// another cipher letter moves from there. The cursor then goes on to the
// next occurrence without a guess, wrapping to the start; it stays when
// every letter has one. A hint stays where it was given: false, nothing
// changed and the cursor where it stood, for another letter on a hinted
// one or a hint's letter typed elsewhere.
bool put_guess(GuessBoard& board, char letter);
// The guess for the cipher letter under the cursor taken back; the cursor
// stays. False, nothing changed, on a hint's letter.
bool take_back_guess(GuessBoard& board);
// The right letter put in as put_guess would; counted unless it was there
// already (a second hint on a letter counts no more). Nothing on a doubted
// letter.
void give_hint(GuessBoard& board);
// Every guess taken back but those a hint put in.
void clear_guesses(GuessBoard& board);
// The last change that is kept taken back (a guess, a taking-back, a hint,
// a clearing), the cursor where it stood; false when there is none. A
// hint's count stays: its letter was seen.
bool undo_change(GuessBoard& board);
// Marks the guesses of letters not doubted that are wrong, and counts the
// check when some such guess stands; false when every letter is doubted.
bool check_guesses(GuessBoard& board);
// The end of the game: every cipher letter has a guess, and each one not
// doubted its right letter (so too a puzzle without letters).
bool is_solved(const GuessBoard& board);
// How many different cipher letters have a guess, and how many there are.
int guessed_letters(const GuessBoard& board);
int puzzle_letters(const GuessBoard& board);

// The next or previous occurrence in reading order, wrapping at the ends.
void cursor_next(GuessBoard& board);
void cursor_previous(GuessBoard& board);
// The next or previous occurrence without a guess, wrapping; the cursor
// stays when none is left.
void cursor_next_open(GuessBoard& board);
void cursor_previous_open(GuessBoard& board);
// The occurrence nearest in column on the closest row above or below that
// holds one (the left one of two as near); the cursor stays at the edge.
// Given column, the nearest to it: Up and Down keep the column they started from.
void cursor_up(GuessBoard& board, const PuzzleLayout& layout);
void cursor_down(GuessBoard& board, const PuzzleLayout& layout);
void cursor_up(GuessBoard& board, const PuzzleLayout& layout, int column);
void cursor_down(GuessBoard& board, const PuzzleLayout& layout, int column);
// count rows down (up when negative), to the nearest row that holds a
// letter, stopping at the first or last such row.
void cursor_rows(GuessBoard& board, const PuzzleLayout& layout, long count, int column);
// The first or last occurrence on the cursor's row.
void cursor_row_start(GuessBoard& board, const PuzzleLayout& layout);
void cursor_row_end(GuessBoard& board, const PuzzleLayout& layout);
