/*
 * Keeps the play of one cryptogram: guesses by cipher letter, and a cursor that counts occurrences
 * in reading order. Changes to the guesses save the whole play with keep_step and then go through
 * set_guess or, when clearing, straight to the table, so undo_change can put an earlier play back.
 * Hinted letters are locked against typing, taking back and clearing, but not against undo. Cursor
 * moves by row need a layout of the same puzzle and do nothing when the cursor lies outside it.
 */
#include "core/game/guess_board.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

size_t index_of(char letter) { return static_cast<size_t>(letter - 'A'); }

// Gives 0 for anything but a letter, which the callers take as nothing typed.
char capital(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  return c >= 'A' && c <= 'Z' ? c : '\0';
}

// The occurrence on the row nearest the column, or false when the row holds none.
bool nearest_in_row(const PuzzleLayout& layout, size_t row, int column, size_t& occurrence) {
  if (layout.rows[row].letters == 0) return false;
  int best = -1;
  for (const LayoutCell& cell : row_cells(layout, row)) {
    if (cell.glyph.letter == 0) continue;
    int distance = std::abs(cell.column - column);
    // A later cell must be strictly nearer to win. With letters at columns 4 and 8 and column 6
    // asked for, both are 2 away and the one met first stays.
    if (best >= 0 && distance >= best) continue;
    best = distance;
    occurrence = cell.occurrence;
  }
  return best >= 0;
}

// A layout of this puzzle, with the cursor on it.
bool fits(const GuessBoard& board, const PuzzleLayout& layout) { return board.play.cursor < layout.letters; }

// step is +1 (down) or -1 (up).
void cursor_vertical(GuessBoard& board, const PuzzleLayout& layout, int step, int column) {
  if (!fits(board, layout)) return;
  LetterPlace place = place_of(layout, board.play.cursor);
  // Going up adds the largest size_t, which wraps to one less; from row 0 it wraps past
  // rows.size() and ends the loop. The cursor is written only when a row holds a letter, so at the
  // edge it stays.
  for (size_t row = place.row + static_cast<size_t>(step); row < layout.rows.size(); row += static_cast<size_t>(step))
    if (nearest_in_row(layout, row, column, board.play.cursor)) return;
}

// The next occurrence whose letter has no guess, step places on and wrapping
// (1 goes forward, letters.size() - 1 back); the cursor stays when none is left.
void cursor_open(GuessBoard& board, size_t step) {
  size_t n = board.letters.size();
  size_t at = board.play.cursor;
  for (size_t i = 1; i <= n; ++i) {
    // With 5 letters, step 4 from place 0 visits 4, 3, 2, 1 and then 0. The starting place is
    // tried last, so the search covers the full round once.
    at = (at + step) % n;
    if (board.play.guesses[index_of(board.letters[at])] == 0) {
      board.play.cursor = at;
      return;
    }
  }
}

// Kept before a change, so that undo_change finds the board as it was.
void keep_step(GuessBoard& board) {
  // The oldest step makes room for the new one, which bounds the memory a long game takes. The
  // copy holds the cursor too, so undoing also returns it to where the change was made.
  if (board.steps.size() == kMostSteps) board.steps.erase(board.steps.begin());
  board.steps.push_back(board.play);
}

// The cipher letter's guess is now plain (0 for none): a check's mark and a
// hint's claim on it go.
void set_guess(GuessBoard& board, char cipher, char plain) {
  // Both bits must go with the old guess: a mark speaks of the letter that stood there, and a
  // left-over hinted bit would lock the new one.
  board.play.guesses[index_of(cipher)] = plain;
  board.play.marked_wrong &= ~letter_bit(cipher);
  board.play.hinted &= ~letter_bit(cipher);
}

// The cipher letter's guess is one a hint put in: it stays where it is.
bool is_hinted(const GuessBoard& board, char cipher) { return cipher != 0 && (board.play.hinted & letter_bit(cipher)); }

// The guess for the cursor's letter, a letter guessed elsewhere moved here.
// False when nothing changed.
bool place_guess(GuessBoard& board, char plain) {
  char cipher = cursor_letter(board);
  if (plain == 0 || cipher == 0) return false;
  // The same letter again is no change. It takes no undo step, and give_hint relies on the false
  // to leave its count alone.
  if (board.play.guesses[index_of(cipher)] == plain) return false;
  keep_step(board);
  // The former holder is emptied first, so that a plain letter stands for one cipher letter at
  // most. A saved game with a letter guessed twice is refused when read.
  if (char other = guessed_for(board, plain); other != 0) set_guess(board, other, 0);
  set_guess(board, cipher, plain);
  return true;
}

}  // namespace

// Capitals A to Z alone become occurrences; blanks, marks and other characters take no place in
// the cursor's count.
GuessBoard make_guess_board(std::span<const std::string> puzzle, const LetterTable& answer, LetterSet doubted) {
  GuessBoard board;
  board.counts = count_letters(puzzle);
  size_t letters = 0;
  for (size_t n : board.counts) letters += n;
  board.letters.reserve(letters);
  for (const std::string& line : puzzle)
    for (char c : line)
      if (c >= 'A' && c <= 'Z') board.letters.push_back(c);
  board.truth = answer;
  board.doubted = doubted;
  return board;
}

GuessBoard make_guess_board(std::span<const std::string> puzzle, const LetterMap& letter_map) {
  return make_guess_board(puzzle, plain_letters(letter_map), 0);
}

char cursor_letter(const GuessBoard& board) { return board.letters.empty() ? '\0' : board.letters[board.play.cursor]; }

char guessed_for(const GuessBoard& board, char plain) {
  plain = capital(plain);
  // An empty guess is also stored as 0, so searching for 0 would find the first letter without a
  // guess.
  if (plain == 0) return '\0';
  auto at = std::find(board.play.guesses.begin(), board.play.guesses.end(), plain);
  return at == board.play.guesses.end() ? '\0' : static_cast<char>('A' + (at - board.play.guesses.begin()));
}

bool put_guess(GuessBoard& board, char letter) {
  char plain = capital(letter);
  char cipher = cursor_letter(board);
  // True here means only that no hint stood in the way, not that anything changed.
  if (plain == 0 || cipher == 0) return true;
  // Both ends of a move are tested. If a hint gave Q the letter E, then typing T on Q is refused,
  // and so is typing E on X, since that would take it from Q. Typing E on Q again passes and just
  // moves the cursor on.
  bool moves_a_hint = is_hinted(board, cipher) || is_hinted(board, guessed_for(board, plain));
  if (moves_a_hint && board.play.guesses[index_of(cipher)] != plain) return false;
  place_guess(board, plain);
  cursor_next_open(board);
  return true;
}

bool take_back_guess(GuessBoard& board) {
  char cipher = cursor_letter(board);
  // Nothing to take back is no refusal, and it keeps no step.
  if (cipher == 0 || board.play.guesses[index_of(cipher)] == 0) return true;
  if (is_hinted(board, cipher)) return false;
  keep_step(board);
  set_guess(board, cipher, 0);
  return true;
}

void give_hint(GuessBoard& board) {
  char cipher = cursor_letter(board);
  if (cipher == 0 || !is_sure_of(board, cipher)) return;
  char right = board.truth[index_of(cipher)];
  // The hinted bit is set after place_guess, which clears it on the way. When the person already
  // had the right letter, nothing is counted and the guess stays theirs to change.
  if (place_guess(board, right)) {
    ++board.play.hints;
    board.play.hinted |= letter_bit(cipher);
  }
  cursor_next_open(board);
}

void clear_guesses(GuessBoard& board) {
  bool any = false;
  // Looks first for a guess that clearing would remove, so that a board with nothing but hints
  // does not use up an undo step.
  for (size_t i = 0; i < 26; ++i)
    any = any || (board.play.guesses[i] != 0 && !(board.play.hinted & (LetterSet{1} << i)));
  if (!any) return;
  keep_step(board);
  for (size_t i = 0; i < 26; ++i)
    if (!(board.play.hinted & (LetterSet{1} << i))) board.play.guesses[i] = 0;
  // A mark may not outlive its guess, so marks on the emptied letters go too.
  board.play.marked_wrong &= board.play.hinted;
}

bool undo_change(GuessBoard& board) {
  if (board.steps.empty()) return false;
  // A copy, since pop_back destroys the stored step.
  BoardPlay before = board.steps.back();
  board.steps.pop_back();
  // After two hints, undoing the second takes its letter and its hinted bit away, but hints stays
  // at 2.
  before.hints = board.play.hints;  // the letters hinted and the checks made were seen
  before.checks = board.play.checks;
  board.play = before;
  return true;
}

// A check replaces the marks without keeping a step, so it cannot itself be undone. Undoing a
// later change brings back the marks as they stood before that change.
bool check_guesses(GuessBoard& board) {
  if (!any_sure(board)) return false;
  LetterSet wrong = 0;
  bool any = false;
  for (size_t i = 0; i < 26; ++i) {
    if (board.play.guesses[i] == 0 || (board.doubted & (LetterSet{1} << i))) continue;
    any = true;
    if (board.play.guesses[i] != board.truth[i]) wrong |= LetterSet{1} << i;
  }
  board.play.marked_wrong = wrong;
  // With no guess on a letter that can be told, the marks are emptied and the check costs nothing,
  // yet the answer is still true.
  if (any) ++board.play.checks;
  return true;
}

bool is_solved(const GuessBoard& board) {
  // Goes by occurrences, so cipher letters absent from the puzzle need no guess, and a puzzle
  // without letters counts as solved at once.
  return std::all_of(board.letters.begin(), board.letters.end(), [&](char cipher) {
    char guess = board.play.guesses[index_of(cipher)];
    return is_sure_of(board, cipher) ? guess == board.truth[index_of(cipher)] : guess != 0;
  });
}

bool any_sure(const GuessBoard& board) {
  // Letters the puzzle lacks are passed over by their count; otherwise they would make a wholly
  // doubted puzzle look as if it could be checked.
  for (size_t i = 0; i < 26; ++i)
    if (board.counts[i] > 0 && !(board.doubted & (LetterSet{1} << i))) return true;
  return false;
}

int doubted_letters(const GuessBoard& board) {
  int n = 0;
  for (size_t i = 0; i < 26; ++i) n += board.counts[i] > 0 && (board.doubted & (LetterSet{1} << i));
  return n;
}

int guessed_letters(const GuessBoard& board) {
  int n = 0;
  for (size_t i = 0; i < 26; ++i) n += board.counts[i] > 0 && board.play.guesses[i] != 0;
  return n;
}

int puzzle_letters(const GuessBoard& board) { return different_letters(board.counts); }

void cursor_next(GuessBoard& board) {
  if (!board.letters.empty()) board.play.cursor = (board.play.cursor + 1) % board.letters.size();
}

void cursor_previous(GuessBoard& board) {
  // Adds size - 1 instead of taking 1 away, as the cursor is unsigned: from 0 of 5 letters it goes
  // to 4.
  if (!board.letters.empty()) board.play.cursor = (board.play.cursor + board.letters.size() - 1) % board.letters.size();
}

void cursor_next_open(GuessBoard& board) {
  if (!board.letters.empty()) cursor_open(board, 1);
}

void cursor_previous_open(GuessBoard& board) {
  if (!board.letters.empty()) cursor_open(board, board.letters.size() - 1);
}

void cursor_up(GuessBoard& board, const PuzzleLayout& layout, int column) {
  cursor_vertical(board, layout, -1, column);
}
void cursor_down(GuessBoard& board, const PuzzleLayout& layout, int column) {
  cursor_vertical(board, layout, +1, column);
}
void cursor_up(GuessBoard& board, const PuzzleLayout& layout) {
  // The column is taken afresh from the cursor, so repeated moves can drift sideways across short
  // rows; the form given a column does not. place_of is asked only once the cursor is known to lie
  // in the layout.
  if (fits(board, layout)) cursor_up(board, layout, place_of(layout, board.play.cursor).column);
}
void cursor_down(GuessBoard& board, const PuzzleLayout& layout) {
  if (fits(board, layout)) cursor_down(board, layout, place_of(layout, board.play.cursor).column);
}

void cursor_rows(GuessBoard& board, const PuzzleLayout& layout, long count, int column) {
  if (!fits(board, layout) || count == 0) return;
  long from = static_cast<long>(place_of(layout, board.play.cursor).row);
  long last = static_cast<long>(layout.rows.size()) - 1;
  // Of 10 rows, 5 down from row 2 aims at row 7. Rows 7, 8 and 9 are tried first, then 6 back to
  // 3.
  long target = std::clamp(from + count, 0L, last);
  long step = count > 0 ? 1 : -1;
  // On past the target to the edge, then back towards the cursor's row.
  for (long row = target; row >= 0 && row <= last; row += step)
    if (nearest_in_row(layout, static_cast<size_t>(row), column, board.play.cursor)) return;
  // Reached only when target differs from the cursor's row: that row holds a letter, so the loop
  // above would have returned on it. This matters, because starting from target equal to from, the
  // row would step away and never meet the end condition.
  for (long row = target - step; row != from; row -= step)
    if (nearest_in_row(layout, static_cast<size_t>(row), column, board.play.cursor)) return;
}

void cursor_row_start(GuessBoard& board, const PuzzleLayout& layout) {
  if (fits(board, layout)) board.play.cursor = layout.rows[place_of(layout, board.play.cursor).row].first;
}

void cursor_row_end(GuessBoard& board, const PuzzleLayout& layout) {
  if (!fits(board, layout)) return;
  const LayoutRow& row = layout.rows[place_of(layout, board.play.cursor).row];
  // The row holds the cursor's occurrence, so letters is at least 1 and the subtraction cannot
  // wrap.
  board.play.cursor = row.first + row.letters - 1;
}
