#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/word/guess_board.hpp"
#include "core/word/letter_map.hpp"
#include "core/word/puzzle_layout.hpp"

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
  char right_here() const { return right[board.cursor]; }
  char guess_here() const { return board.guesses[static_cast<size_t>(cursor_letter(board) - 'A')]; }
};

TEST(GuessBoard, TypingTheRightLettersSolvesItOneLetterEach) {
  Fixture f({"Hello, world!", "Hold the door."});  // H E L O W R D T: eight letters
  ASSERT_EQ(f.board.letters.size(), f.right.size());
  EXPECT_EQ(f.board.cursor, 0u);
  int typed = 0;
  while (!is_solved(f.board) && typed < 100) {
    put_guess(f.board, static_cast<char>(std::tolower(static_cast<unsigned char>(f.right_here()))));
    ++typed;
  }
  EXPECT_TRUE(is_solved(f.board));
  EXPECT_EQ(typed, 8) << "each letter typed fills it in everywhere";
  EXPECT_EQ(f.board.hints, 0);
}

TEST(GuessBoard, AGuessFillsEveryOccurrenceAndTheCursorGoesToTheNextOpenOne) {
  Fixture f({"ABBA CAB"});
  char a = f.board.letters[0], b = f.board.letters[1], c = f.board.letters[4];
  put_guess(f.board, 'x');
  EXPECT_EQ(f.board.guesses[static_cast<size_t>(a - 'A')], 'X');
  EXPECT_EQ(f.board.cursor, 1u);
  put_guess(f.board, 'Y');
  EXPECT_EQ(f.board.cursor, 4u) << "past the B and the A that have guesses";
  EXPECT_EQ(cursor_letter(f.board), c);
  f.board.cursor = 6;  // the last B
  take_back_guess(f.board);
  EXPECT_EQ(f.board.guesses[static_cast<size_t>(b - 'A')], 0);
  EXPECT_EQ(f.board.cursor, 6u) << "taking back leaves the cursor";
  put_guess(f.board, 'z');
  EXPECT_EQ(f.board.cursor, 4u) << "wrapped to the start";
  put_guess(f.board, '5');
  EXPECT_EQ(f.board.guesses[static_cast<size_t>(c - 'A')], 0) << "only letters are guesses";
  put_guess(f.board, 'w');
  EXPECT_EQ(f.board.cursor, 4u) << "nothing is open: the cursor stays";
}

TEST(GuessBoard, ALetterUsedElsewhereMovesHere) {
  Fixture f({"NO ON"});
  char n = f.board.letters[0], o = f.board.letters[1];
  put_guess(f.board, 'E');
  EXPECT_EQ(guessed_for(f.board, 'e'), n);
  put_guess(f.board, 'E');
  EXPECT_EQ(f.board.guesses[static_cast<size_t>(n - 'A')], 0);
  EXPECT_EQ(f.board.guesses[static_cast<size_t>(o - 'A')], 'E');
  EXPECT_EQ(guessed_for(f.board, 'E'), o);
  EXPECT_EQ(f.board.cursor, 3u) << "the N lost its guess and is open again";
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
  EXPECT_EQ(f.board.hints, 1);
  EXPECT_TRUE(is_solved(f.board));
  give_hint(f.board);
  EXPECT_EQ(f.board.hints, 1) << "a hint where the right letter stands gives nothing";
  take_back_guess(f.board);
  EXPECT_FALSE(is_solved(f.board));
}

TEST(GuessBoard, AHintTakesItsLetterFromWhereItWasWronglyPut) {
  Fixture f({"To be or not"});
  char right = f.right_here();  // T
  f.board.cursor = 2;           // the B
  put_guess(f.board, right);
  f.board.cursor = 0;
  give_hint(f.board);
  EXPECT_EQ(f.board.guesses[static_cast<size_t>(f.board.letters[0] - 'A')], 'T');
  EXPECT_EQ(guessed_for(f.board, 'T'), f.board.letters[0]);
  EXPECT_EQ(f.board.guesses[static_cast<size_t>(f.board.letters[2] - 'A')], 0);
  EXPECT_EQ(f.board.hints, 1);
}

TEST(GuessBoard, CursorMovesInReadingOrderAndAcrossRows) {
  // At 8 columns: "AB CD EF" / "GH IJ KL" / "MN OP" / "" / "Q RS".
  Fixture f({"ab cd ef gh ij kl mn op", "", "q rs"});
  PuzzleLayout layout = wrap_puzzle(f.puzzle, 8);
  ASSERT_EQ(layout.rows.size(), 5u);
  ASSERT_EQ(layout.places.size(), f.board.letters.size());
  cursor_previous(f.board);
  EXPECT_EQ(f.board.cursor, 18u) << "left of the first is the last";
  cursor_next(f.board);
  EXPECT_EQ(f.board.cursor, 0u);

  struct Step {
    bool down;
    size_t to;  // the occurrence reached
  };
  f.board.cursor = 5;  // F, row 0 column 7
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
    EXPECT_EQ(f.board.cursor, step.to) << (step.down ? "down" : "up");
  }
  f.board.cursor = 17;  // R, column 2: N and O are as near
  cursor_up(f.board, layout);
  EXPECT_EQ(f.board.cursor, 13u) << "the left one of two as near";
}

TEST(GuessBoard, APuzzleWithoutLettersIsSolvedAndTakesNoKeys) {
  Fixture f({"1, 2, 3!", ""});
  EXPECT_EQ(cursor_letter(f.board), 0);
  put_guess(f.board, 'A');
  give_hint(f.board);
  cursor_next(f.board);
  cursor_down(f.board, wrap_puzzle(f.puzzle, 40));
  EXPECT_TRUE(is_solved(f.board));
  EXPECT_EQ(f.board.hints, 0);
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

}  // namespace
