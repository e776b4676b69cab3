#include "core/game/guess_board.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/puzzle/letter_map.hpp"
#include "core/puzzle/puzzle_layout.hpp"

namespace {

// A puzzle made from a plain text the test knows, so each occurrence's
// right letter is the plain text's letter there.
struct Fixture {
  std::vector<std::string> plain;
  std::vector<std::string> puzzle;
  std::string right;  // the plain capital of each occurrence, in reading order
  GuessBoard board;

  explicit Fixture(std::vector<std::string> text, int16_t seed = 321) : plain(std::move(text)) {
    RandomGenerator rng;
    rng.seed_random(seed);
    LetterMap letter_map{};
    build_letter_map(rng, letter_map);
    for (const std::string& line : plain) {
      translate_letters(letter_map, line, puzzle.emplace_back());
      for (char c : line)
        if (std::isalpha(static_cast<unsigned char>(c)))
          right += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    board = make_guess_board(puzzle, letter_map);
  }
  char right_here() const { return right[board.play.cursor]; }
  char guess_here() const { return board.play.guesses[static_cast<size_t>(cursor_letter(board) - 'A')]; }
};

TEST(GuessBoard, TypingTheRightLettersSolvesItOneLetterEach) {
  Fixture f({"Hello, world!", "Hold the door."});  // H E L O W R D T: eight letters
  ASSERT_EQ(f.board.letters.size(), f.right.size());
  EXPECT_EQ(f.board.play.cursor, 0u);
  int typed = 0;
  while (!is_solved(f.board) && typed < 100) {
    put_guess(f.board, static_cast<char>(std::tolower(static_cast<unsigned char>(f.right_here()))));
    ++typed;
  }
  EXPECT_TRUE(is_solved(f.board));
  EXPECT_EQ(typed, 8) << "each letter typed fills it in everywhere";
  EXPECT_EQ(f.board.play.hints, 0);
}

TEST(GuessBoard, AGuessFillsEveryOccurrenceAndTheCursorGoesToTheNextOpenOne) {
  Fixture f({"ABBA CAB"});
  char a = f.board.letters[0], b = f.board.letters[1], c = f.board.letters[4];
  put_guess(f.board, 'x');
  EXPECT_EQ(f.board.play.guesses[static_cast<size_t>(a - 'A')], 'X');
  EXPECT_EQ(f.board.play.cursor, 1u);
  put_guess(f.board, 'Y');
  EXPECT_EQ(f.board.play.cursor, 4u) << "past the B and the A that have guesses";
  EXPECT_EQ(cursor_letter(f.board), c);
  f.board.play.cursor = 6;  // the last B
  take_back_guess(f.board);
  EXPECT_EQ(f.board.play.guesses[static_cast<size_t>(b - 'A')], 0);
  EXPECT_EQ(f.board.play.cursor, 6u) << "taking back leaves the cursor";
  put_guess(f.board, 'z');
  EXPECT_EQ(f.board.play.cursor, 4u) << "wrapped to the start";
  put_guess(f.board, '5');
  EXPECT_EQ(f.board.play.guesses[static_cast<size_t>(c - 'A')], 0) << "only letters are guesses";
  put_guess(f.board, 'w');
  EXPECT_EQ(f.board.play.cursor, 4u) << "nothing is open: the cursor stays";
}

TEST(GuessBoard, ALetterUsedElsewhereMovesHere) {
  Fixture f({"NO ON"});
  char n = f.board.letters[0], o = f.board.letters[1];
  put_guess(f.board, 'E');
  EXPECT_EQ(guessed_for(f.board, 'e'), n);
  put_guess(f.board, 'E');
  EXPECT_EQ(f.board.play.guesses[static_cast<size_t>(n - 'A')], 0);
  EXPECT_EQ(f.board.play.guesses[static_cast<size_t>(o - 'A')], 'E');
  EXPECT_EQ(guessed_for(f.board, 'E'), o);
  EXPECT_EQ(f.board.play.cursor, 3u) << "the N lost its guess and is open again";
}

TEST(GuessBoard, WrongOrMissingLettersAreNotSolvedAndHintsAreCounted) {
  Fixture f({"Seen, sent, tense."});  // S E N T
  put_guess(f.board, f.right_here());
  put_guess(f.board, f.right_here());
  put_guess(f.board, f.right_here());
  char last_right = f.right_here();
  char wrong = last_right == 'Q' ? 'R' : 'Q';
  put_guess(f.board, wrong);
  EXPECT_FALSE(is_solved(f.board)) << "one letter is wrong";
  EXPECT_EQ(f.guess_here(), wrong);
  give_hint(f.board);
  EXPECT_EQ(f.board.play.hints, 1);
  EXPECT_TRUE(is_solved(f.board));
  give_hint(f.board);
  EXPECT_EQ(f.board.play.hints, 1) << "a hint where the right letter stands gives nothing";
  f.board.play.cursor = 0;  // a letter typed: the hint's stays
  take_back_guess(f.board);
  EXPECT_FALSE(is_solved(f.board));
}

// Neither typing over it, nor its letter typed elsewhere, nor taking back,
// nor clearing moves a hint; a second hint on its letter counts no more.
TEST(GuessBoard, AHintStaysWhereItWasGiven) {
  Fixture f({"To be or not"});  // T O B E R N
  give_hint(f.board);           // T, then the cursor on O
  char t = f.board.letters[0];
  auto guess_of_t = [&] { return f.board.play.guesses[static_cast<size_t>(t - 'A')]; };
  ASSERT_EQ(guess_of_t(), 'T');
  f.board.play.cursor = 2;  // the B
  EXPECT_FALSE(put_guess(f.board, 't')) << "the hint's letter typed elsewhere";
  EXPECT_EQ(f.board.play.cursor, 2u) << "the cursor stays where nothing was put";
  EXPECT_EQ(guessed_for(f.board, 'T'), t);
  f.board.play.cursor = 0;
  EXPECT_FALSE(put_guess(f.board, 'x')) << "another letter on it";
  EXPECT_FALSE(take_back_guess(f.board));
  clear_guesses(f.board);
  EXPECT_EQ(guess_of_t(), 'T');
  EXPECT_TRUE(put_guess(f.board, 't')) << "its own letter again changes nothing";
  f.board.play.cursor = 0;
  give_hint(f.board);
  EXPECT_EQ(f.board.play.hints, 1);
  EXPECT_EQ(f.board.play.hinted, letter_bit(t));
  EXPECT_TRUE(undo_change(f.board)) << "undo still takes the hint back";
  EXPECT_EQ(guess_of_t(), 0);
}

TEST(GuessBoard, AHintTakesItsLetterFromWhereItWasWronglyPut) {
  Fixture f({"To be or not"});
  char right = f.right_here();  // T
  f.board.play.cursor = 2;      // the B
  put_guess(f.board, right);
  f.board.play.cursor = 0;
  give_hint(f.board);
  EXPECT_EQ(f.board.play.guesses[static_cast<size_t>(f.board.letters[0] - 'A')], 'T');
  EXPECT_EQ(guessed_for(f.board, 'T'), f.board.letters[0]);
  EXPECT_EQ(f.board.play.guesses[static_cast<size_t>(f.board.letters[2] - 'A')], 0);
  EXPECT_EQ(f.board.play.hints, 1);
}

TEST(GuessBoard, CursorMovesInReadingOrderAndAcrossRows) {
  // At 8 columns: "AB CD EF" / "GH IJ KL" / "MN OP" / "" / "Q RS".
  Fixture f({"ab cd ef gh ij kl mn op", "", "q rs"});
  PuzzleLayout layout = wrap_puzzle(f.puzzle, 8);
  ASSERT_EQ(layout.rows.size(), 5u);
  ASSERT_EQ(layout.letters, f.board.letters.size());
  cursor_previous(f.board);
  EXPECT_EQ(f.board.play.cursor, 18u) << "left of the first is the last";
  cursor_next(f.board);
  EXPECT_EQ(f.board.play.cursor, 0u);

  struct Step {
    bool down;
    size_t to;  // the occurrence reached
  };
  f.board.play.cursor = 5;  // F, row 0 column 7
  const Step steps[] = {
      {true, 11},   // L, straight down
      {true, 15},   // P: the nearest on a shorter row
      {true, 18},   // S: past the empty row
      {true, 18},   // the last row: stays
      {false, 14},  // O: column 3
      {false, 8},   // I
      {false, 2},   // C
      {false, 2},   // the first row: stays
  };
  for (const Step& step : steps) {
    step.down ? cursor_down(f.board, layout) : cursor_up(f.board, layout);
    EXPECT_EQ(f.board.play.cursor, step.to) << (step.down ? "down" : "up");
  }
  f.board.play.cursor = 17;  // R, column 2: N and O are as near
  cursor_up(f.board, layout);
  EXPECT_EQ(f.board.play.cursor, 13u) << "the left one of two as near";
}

TEST(GuessBoard, APuzzleWithoutLettersIsSolvedAndTakesNoKeys) {
  Fixture f({"1, 2, 3!", ""});
  EXPECT_EQ(cursor_letter(f.board), 0);
  put_guess(f.board, 'A');
  give_hint(f.board);
  cursor_next(f.board);
  cursor_down(f.board, wrap_puzzle(f.puzzle, 40));
  EXPECT_TRUE(is_solved(f.board));
  EXPECT_EQ(f.board.play.hints, 0);
}

TEST(GuessBoard, StripCountsAreHowOftenEachCipherLetterStands) {
  Fixture f({"Mississippi"});
  auto count_of = [&](char plain) {
    for (size_t i = 0; i < f.board.letters.size(); ++i)
      if (f.right[i] == plain) return f.board.counts[static_cast<size_t>(f.board.letters[i] - 'A')];
    return size_t{0};
  };
  EXPECT_EQ(count_of('M'), 1u);
  EXPECT_EQ(count_of('I'), 4u);
  EXPECT_EQ(count_of('S'), 4u);
  EXPECT_EQ(count_of('P'), 2u);
}

TEST(GuessBoard, UndoTakesBackEachChangeInTurnWithTheCursor) {
  Fixture f({"Seen, sent, tense."});  // S E N T
  char s = f.board.letters[0], e = f.board.letters[1];
  auto guess = [&](char cipher) { return f.board.play.guesses[static_cast<size_t>(cipher - 'A')]; };
  EXPECT_FALSE(undo_change(f.board)) << "nothing to take back";
  put_guess(f.board, 'x');  // S, then the cursor on E
  give_hint(f.board);       // E, then on N
  f.board.play.cursor = 0;
  take_back_guess(f.board);  // S
  put_guess(f.board, 'q');   // S again
  clear_guesses(f.board);    // the hint's E stays
  EXPECT_EQ(guess(s), 0);
  EXPECT_EQ(guess(e), 'E');
  const struct {
    char s_guess, e_guess;
    size_t cursor;
  } back[] = {{'Q', 'E', 3}, {0, 'E', 0}, {'X', 'E', 0}, {'X', 0, 1}, {0, 0, 0}};
  for (const auto& b : back) {
    ASSERT_TRUE(undo_change(f.board));
    EXPECT_EQ(guess(s), b.s_guess);
    EXPECT_EQ(guess(e), b.e_guess);
    EXPECT_EQ(f.board.play.cursor, b.cursor);
  }
  EXPECT_FALSE(undo_change(f.board));
  EXPECT_EQ(f.board.play.hints, 1) << "a hint taken back was still seen";
  put_guess(f.board, 'x');
  put_guess(f.board, 'x');  // the same letter moves on to E: one change each
  ASSERT_TRUE(undo_change(f.board));
  EXPECT_EQ(guess(e), 0);
  EXPECT_EQ(guess(s), 'X');
}

TEST(GuessBoard, UndoKeepsTheLatestChangesOnly) {
  Fixture f({"ab"});
  for (size_t i = 0; i < kMostSteps + 5; ++i) {
    f.board.play.cursor = 0;
    put_guess(f.board, i % 2 ? 'x' : 'y');
  }
  size_t undone = 0;
  while (undo_change(f.board)) ++undone;
  EXPECT_EQ(undone, kMostSteps);
}

TEST(GuessBoard, ACheckMarksTheWrongGuessesUntilTheyChange) {
  Fixture f({"To be or not"});  // T O B E R N
  auto cipher_of = [&](size_t occurrence) { return f.board.letters[occurrence]; };
  EXPECT_TRUE(check_guesses(f.board));
  EXPECT_EQ(f.board.play.checks, 0) << "no guess stands: nothing checked";
  put_guess(f.board, f.right_here());  // T right
  put_guess(f.board, 'Q');             // O wrong
  put_guess(f.board, 'Z');             // B wrong
  EXPECT_TRUE(check_guesses(f.board));
  EXPECT_EQ(f.board.play.checks, 1);
  EXPECT_EQ(f.board.play.marked_wrong, letter_bit(cipher_of(1)) | letter_bit(cipher_of(2)));
  f.board.play.cursor = 1;
  put_guess(f.board, 'O');
  EXPECT_EQ(f.board.play.marked_wrong, letter_bit(cipher_of(2))) << "a new guess loses its mark";
  ASSERT_TRUE(undo_change(f.board));
  EXPECT_EQ(f.board.play.marked_wrong, letter_bit(cipher_of(1)) | letter_bit(cipher_of(2)));
  clear_guesses(f.board);
  EXPECT_EQ(f.board.play.marked_wrong, 0u);
}

TEST(GuessBoard, ABoardThatIsNotSureGivesNoHintOrCheckAndEndsWhenEveryLetterHasAGuess) {
  Fixture sure({"Noon"});
  GuessBoard board = make_guess_board(sure.puzzle, sure.board.truth, ~LetterSet{0});  // every letter doubted
  give_hint(board);
  EXPECT_EQ(board.play.guesses, LetterTable{});
  EXPECT_FALSE(check_guesses(board));
  EXPECT_EQ(board.play.checks, 0);
  put_guess(board, 'a');
  EXPECT_FALSE(is_solved(board));
  put_guess(board, 'b');  // wrong letters, but every one has a guess
  EXPECT_TRUE(is_solved(board));
  EXPECT_EQ(guessed_letters(board), 2);
  EXPECT_EQ(puzzle_letters(board), 2);
}

// "Noon": N sure, O doubted.
TEST(GuessBoard, ADoubtedLetterGetsNoHintOrCheckAndAnyGuessForItEndsTheGame) {
  Fixture f({"Noon"});
  char n = f.puzzle[0][0], o = f.puzzle[0][1];
  GuessBoard board = make_guess_board(f.puzzle, f.board.truth, letter_bit(o));
  EXPECT_TRUE(any_sure(board));
  EXPECT_EQ(doubted_letters(board), 1);
  board.play.cursor = 1;  // on O
  give_hint(board);
  EXPECT_EQ(board.play.guesses, LetterTable{});
  EXPECT_EQ(board.play.hints, 0);
  board.play.cursor = 0;  // on N
  give_hint(board);
  EXPECT_EQ(board.play.guesses[static_cast<size_t>(n - 'A')], 'N');
  EXPECT_EQ(board.play.hints, 1);
  put_guess(board, 'x');  // for O: wrong by the solver's reading, never marked
  ASSERT_TRUE(check_guesses(board));
  EXPECT_EQ(board.play.marked_wrong, 0u);
  EXPECT_TRUE(is_solved(board));
  EXPECT_FALSE(put_guess(board, 'n')) << "a hint's letter stays on N";
  EXPECT_TRUE(is_solved(board));

  GuessBoard wrong = make_guess_board(f.puzzle, f.board.truth, letter_bit(o));
  put_guess(wrong, 'x');  // for N: a sure letter guessed wrong
  put_guess(wrong, 'n');  // for O
  EXPECT_FALSE(is_solved(wrong));
}

TEST(GuessBoard, TabGoesToTheNextOrPreviousLetterWithoutAGuess) {
  Fixture f({"abc abc d"});
  put_guess(f.board, 'x');  // a; the cursor on b
  f.board.play.cursor = 2;  // c
  put_guess(f.board, 'y');  // c; on to the next open one
  EXPECT_EQ(f.board.play.cursor, 4u) << "the second b";
  cursor_next_open(f.board);
  EXPECT_EQ(f.board.play.cursor, 6u) << "d";
  cursor_next_open(f.board);
  EXPECT_EQ(f.board.play.cursor, 1u) << "wrapped to the first b";
  cursor_previous_open(f.board);
  EXPECT_EQ(f.board.play.cursor, 6u) << "wrapped back to d";
  cursor_previous_open(f.board);
  EXPECT_EQ(f.board.play.cursor, 4u);
}

TEST(GuessBoard, UpAndDownKeepTheirColumnAndTheRowsAndLineEndsMove) {
  // At 8 columns: "AB CD EF" / "GH IJ KL" / "MN OP" / "" / "Q RS".
  Fixture f({"ab cd ef gh ij kl mn op", "", "q rs"});
  PuzzleLayout layout = wrap_puzzle(f.puzzle, 8);
  f.board.play.cursor = 5;                           // F, column 7
  const size_t keeping[] = {11, 15, 18, 15, 11, 5};  // L P S, then up again: P L F
  for (size_t i = 0; i < 6; ++i) {
    i < 3 ? cursor_down(f.board, layout, 7) : cursor_up(f.board, layout, 7);
    EXPECT_EQ(f.board.play.cursor, keeping[i]) << i;
  }
  f.board.play.cursor = 8;  // I, row 1
  cursor_row_start(f.board, layout);
  EXPECT_EQ(f.board.play.cursor, 6u) << "G";
  cursor_row_end(f.board, layout);
  EXPECT_EQ(f.board.play.cursor, 11u) << "L";
  cursor_rows(f.board, layout, 2, 0);  // row 3 is empty: on to row 4
  EXPECT_EQ(f.board.play.cursor, 16u) << "Q";
  cursor_rows(f.board, layout, 100, 7);
  EXPECT_EQ(f.board.play.cursor, 18u) << "the last row";
  cursor_rows(f.board, layout, -3, 3);
  EXPECT_EQ(f.board.play.cursor, 8u) << "I, three rows up";
  cursor_rows(f.board, layout, -100, 3);
  EXPECT_EQ(f.board.play.cursor, 2u) << "C, the first row";
}

}  // namespace
