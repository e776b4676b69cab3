/*
 * Builds a cryptogram's board from its lines and applies the person's moves to it. A guess is held
 * once for each cipher letter, so it counts wherever that letter stands, while the cursor numbers
 * occurrences in reading order, as a PuzzleLayout's places do. Typed letters and hints both go
 * through put_guess, which keeps one plain letter from standing for two cipher letters and then
 * moves the cursor on.
 */
#include "core/word/guess_board.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

size_t index_of(char letter) { return static_cast<size_t>(letter - 'A'); }

char capital(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  return c >= 'A' && c <= 'Z' ? c : '\0';
}

// The occurrence on the row nearest the cursor's column, or false when the row holds none.
bool nearest_in_row(const LayoutRow& row, int column, size_t& occurrence) {
  int best = -1;
  for (const LayoutCell& cell : row.cells) {
    if (cell.glyph.letter == 0) continue;
    int distance = std::abs(cell.column - column);
    // Only a strictly nearer cell replaces the best: from column 5, letters at 3 and 7 are as
    // near, and 3, met first, stays.
    if (best >= 0 && distance >= best) continue;
    best = distance;
    occurrence = cell.occurrence;
  }
  return best >= 0;
}

// step is +1 (down) or -1 (up).
void cursor_vertical(GuessBoard& board, const PuzzleLayout& layout, int step) {
  if (board.cursor >= layout.places.size()) return;  // a layout of another puzzle
  const LetterPlace& place = layout.places[board.cursor];
  // Going up from row 0, the unsigned row wraps to a huge value and fails the bound, so one test
  // ends the search both ways. Rows without letters are passed over.
  for (size_t row = place.row + static_cast<size_t>(step); row < layout.rows.size();
       row += static_cast<size_t>(step))
    if (nearest_in_row(layout.rows[row], place.column, board.cursor)) return;
}

// The next occurrence of a cipher letter without a guess, wrapping; the
// cursor stays when none is left.
void cursor_next_open(GuessBoard& board) {
  size_t n = board.letters.size();
  // With 5 letters and the cursor at 3, the order is 4, 0, 1, 2, 3. An empty board never enters
  // the loop, so n is not 0 in the remainder.
  for (size_t step = 1; step <= n; ++step) {
    size_t at = (board.cursor + step) % n;
    if (board.guesses[index_of(board.letters[at])] == 0) {
      board.cursor = at;
      return;
    }
  }
}

}  // namespace

GuessBoard make_guess_board(std::span<const std::string> puzzle, const LetterMap& letter_map) {
  GuessBoard board;
  for (const std::string& line : puzzle)
    for (char c : line)
      if (c >= 'A' && c <= 'Z') board.letters.push_back(c);
  board.truth = plain_letters(letter_map);
  board.counts = count_letters(puzzle);
  return board;
}

char cursor_letter(const GuessBoard& board) {
  return board.letters.empty() ? '\0' : board.letters[board.cursor];
}

char guessed_for(const GuessBoard& board, char plain) {
  plain = capital(plain);
  // Open guesses hold 0, so a search for 0 would report a cipher letter that has no guess.
  if (plain == 0) return '\0';
  auto at = std::find(board.guesses.begin(), board.guesses.end(), plain);
  return at == board.guesses.end() ? '\0' : static_cast<char>('A' + (at - board.guesses.begin()));
}

void put_guess(GuessBoard& board, char letter) {
  char plain = capital(letter);
  char cipher = cursor_letter(board);
  if (plain == 0 || cipher == 0) return;
  // Cleared before the new guess is set, so typing the letter this cipher letter already holds
  // just puts it back.
  if (char other = guessed_for(board, plain); other != 0) board.guesses[index_of(other)] = 0;
  board.guesses[index_of(cipher)] = plain;
  cursor_next_open(board);
}

void take_back_guess(GuessBoard& board) {
  if (char cipher = cursor_letter(board); cipher != 0) board.guesses[index_of(cipher)] = 0;
}

void give_hint(GuessBoard& board) {
  char cipher = cursor_letter(board);
  if (cipher == 0) return;
  char right = board.truth[index_of(cipher)];
  // Compared before put_guess writes the letter; afterwards the two would match and no hint would
  // count.
  if (board.guesses[index_of(cipher)] != right) ++board.hints;
  put_guess(board, right);
}

bool is_solved(const GuessBoard& board) {
  return std::all_of(board.letters.begin(), board.letters.end(), [&](char cipher) {
    return board.guesses[index_of(cipher)] == board.truth[index_of(cipher)];
  });
}

void cursor_next(GuessBoard& board) {
  if (!board.letters.empty()) board.cursor = (board.cursor + 1) % board.letters.size();
}

void cursor_previous(GuessBoard& board) {
  // The size is added first because the cursor is unsigned: from 0 of 5 letters, 0 + 5 - 1 gives
  // 4.
  if (!board.letters.empty())
    board.cursor = (board.cursor + board.letters.size() - 1) % board.letters.size();
}

void cursor_up(GuessBoard& board, const PuzzleLayout& layout) { cursor_vertical(board, layout, -1); }
void cursor_down(GuessBoard& board, const PuzzleLayout& layout) { cursor_vertical(board, layout, +1); }
