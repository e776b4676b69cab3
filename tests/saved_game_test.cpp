// The kept game's file: a board written and read back whole, the hash that
// names it against published vectors, and every kind of damage refused; the
// same for the record of solved games.
#include "core/game/saved_game.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game/guess_board.hpp"
#include "core/game/play_clock.hpp"
#include "core/game/solved_record.hpp"
#include "core/puzzle/letter_map.hpp"

namespace {

// Enciphers plain with a letter map drawn from seed and makes the board for it. The same text and
// seed give the same puzzle, so a second Game can take the place of a later run's untouched board.
struct Game {
  std::vector<std::string> puzzle;
  GuessBoard board;
  explicit Game(const std::string& plain, int16_t seed = 7) {
    RandomGenerator rng;
    rng.seed_random(seed);
    LetterMap letter_map{};
    build_letter_map(rng, letter_map);
    translate_letters(letter_map, plain, puzzle.emplace_back());
    board = make_guess_board(puzzle, letter_map);
  }
};

TEST(SavedGame, TheIdentityHashIsSixtyFourBitFnv1a) {
  // The published test vectors of FNV-1a 64.
  EXPECT_EQ(identity_hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(identity_hash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(identity_hash("foobar"), 0x85944171f73967e8ull);
  EXPECT_EQ(identity_hash("bar", identity_hash("foo")), identity_hash("foobar")) << "in pieces";
  EXPECT_EQ(saved_game_name(0xaf63dc4c8601ec8cull), "af63dc4c8601ec8c.game");
  EXPECT_TRUE(is_saved_game_name("af63dc4c8601ec8c.game"));
  for (const char* name :
       {"af63dc4c8601ec8c.gam", "AF63dc4c8601ec8c.game", "af63dc4c8601ec8.game", ".game", "af63dc4c8601ec8c.game.tmp"})
    EXPECT_FALSE(is_saved_game_name(name)) << name;
}

TEST(SavedGame, ThePlainTextNamesThePuzzleWhateverItsSeed) {
  Game one("Meet me at noon.", 1), two("Meet me at noon.", 2), other("Meet me at nine.", 1);
  // Were the two cipher texts equal, the matching identities below would prove nothing about the
  // seed.
  ASSERT_NE(one.puzzle, two.puzzle);
  uint64_t id = plain_identity(one.puzzle, one.board.truth);
  // The identity covers the deciphered text in capitals, with a line feed after the line.
  EXPECT_EQ(id, identity_hash("MEET ME AT NOON.\n"));
  EXPECT_EQ(plain_identity(two.puzzle, two.board.truth), id);
  EXPECT_NE(plain_identity(other.puzzle, other.board.truth), id);
}

TEST(SavedGame, ABoardComesBackWhole) {
  Game g("Keep the game, and the clock.");
  put_guess(g.board, 'x');
  give_hint(g.board);
  put_guess(g.board, 'q');
  check_guesses(g.board);
  g.board.play.cursor = 5;
  SavedGame kept = keep_board(g.board, 0x0123456789abcdefull, -300, 252'000);
  std::string file = format_saved_game(kept);
  std::optional<SavedGame> back = parse_saved_game(file);
  ASSERT_TRUE(back) << file;
  // Comparing the texts covers each field the format writes, including the identity, which has no
  // check of its own here.
  EXPECT_EQ(format_saved_game(*back), file);
  EXPECT_EQ(back->seed, -300);
  EXPECT_EQ(back->clock_ms, 252'000);
  // Built with the same default seed, so its cipher letters match those the kept guesses are
  // indexed by.
  Game fresh("Keep the game, and the clock.");
  ASSERT_TRUE(restore_board(fresh.board, *back));
  EXPECT_EQ(fresh.board.play.guesses, g.board.play.guesses);
  EXPECT_EQ(fresh.board.play.hinted, g.board.play.hinted);
  EXPECT_EQ(fresh.board.play.marked_wrong, g.board.play.marked_wrong);
  EXPECT_EQ(fresh.board.play.hints, 1);
  EXPECT_EQ(fresh.board.play.checks, 1);
  EXPECT_EQ(fresh.board.play.cursor, 5u);
  EXPECT_FALSE(undo_change(fresh.board)) << "the last run's changes are not taken back";
}

TEST(SavedGame, EveryDamagedFieldIsRefused) {
  // The first two cipher letters have guesses, A is hinted, B is marked wrong, and cursor 8 is the
  // last place of 9 letters.
  const std::string good =
      "tangleword game 1\npuzzle 0123456789abcdef\nseed 42\nletters 9\nguesses AB........................\n"
      "hinted A\nwrong B\nhints 1\nchecks 2\ncursor 8\nclock 1000\n";
  ASSERT_TRUE(parse_saved_game(good));
  // Some entries are well spelled but break a limit or a tie between fields: 40000 is past the
  // int16_t limit of 32767, AA gives one guess to two cipher letters, hinted C names a letter
  // without a guess, and cursor 9 equals the letter count.
  const struct {
    std::string from, to;
  } damage[] = {
      {"game 1", "game 2"},
      {"0123456789abcdef", "0123456789abcde"},
      {"0123456789abcdef", "0123456789ABCDEF"},
      {"seed 42", "seed 40000"},
      {"seed 42", "seed +42"},
      {"seed 42", "seed 042"},
      {"seed 42", "seed -0"},
      {"seed 42", "seed"},
      {"letters 9", "letters x"},
      {"AB......", "AA......"},
      {"AB......", "aB......"},
      {"AB......", "AB.....?"},
      {"guesses AB........................", "guesses AB......................."},
      {"hinted A", "hinted C"},
      {"hinted A", "hinted AA"},
      {"wrong B", "wrong BA"},
      {"wrong B", "wrong A"},
      {"hints 1", "hints -1"},
      {"checks 2", "checks 99999999999"},
      {"cursor 8", "cursor 9"},
      {"clock 1000", "clock -1"},
      {"clock 1000", "clock 999999999999999"},
      {"clock 1000\n", "clock 1000"},
      {"clock 1000\n", "clock 1000\nmore 1\n"},
      {"hints 1\nchecks 2", "checks 2\nhints 1"},
      {"seed 42", "seed  42"},
      {"seed 42\n", "seed 42\r\n"},
  };
  for (const auto& d : damage) {
    std::string text = good;
    size_t at = text.find(d.from);
    ASSERT_NE(at, std::string::npos) << d.from;
    text.replace(at, d.from.size(), d.to);
    EXPECT_FALSE(parse_saved_game(text)) << d.to;
  }
  // Tries each proper prefix, from the empty text to the one lacking just the last line feed.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(parse_saved_game(good.substr(0, n))) << n;
  EXPECT_FALSE(parse_saved_game(good + std::string(kMostSavedGameSize, ' ')));
  // The length is passed because the text starts with a zero byte, and the literal is split so
  // that E is not taken as a third hex digit of the escape.
  EXPECT_FALSE(
      parse_saved_game(std::string("\0\x7f"
                                   "ELF",
                                   5)));
}

TEST(SavedGame, AGameThatDoesNotFitTheBoardIsPassedOver) {
  Game g("Abc abc.");
  put_guess(g.board, g.board.truth[static_cast<size_t>(g.board.letters[0] - 'A')]);
  SavedGame good = keep_board(g.board, 1, 7, 0);
  // Spoils a copy of good and tries it on a new board. That board must keep its empty guesses, so
  // a refused game may not leave some of its guesses behind.
  auto refused = [&](void (*spoil)(SavedGame&, const GuessBoard&)) {
    SavedGame game = good;
    spoil(game, g.board);
    Game fresh("Abc abc.");
    bool taken = restore_board(fresh.board, game);
    EXPECT_EQ(fresh.board.play.guesses, LetterTable{}) << "untouched";
    return !taken;
  };
  // The puzzle has six letters, so a count of 7 and, below, a cursor of 6, one past the last
  // place, do not fit it.
  EXPECT_TRUE(refused([](SavedGame& s, const GuessBoard&) { s.letters = 7; }));
  EXPECT_TRUE(refused([](SavedGame& s, const GuessBoard&) { s.play.cursor = 6; }));
  EXPECT_TRUE(refused([](SavedGame& s, const GuessBoard& b) {
    // The text uses three different letters, so the search is sure to meet a cipher letter with a
    // count of 0.
    for (size_t i = 0; i < 26; ++i)
      if (b.counts[i] == 0) {
        s.play.guesses[i] = 'Q';  // a cipher letter the puzzle lacks
        return;
      }
  }));
  EXPECT_TRUE(refused([](SavedGame& s, const GuessBoard& b) {
    size_t first = static_cast<size_t>(b.letters[0] - 'A');
    // Z, or Y where Z is the answer, is certain to be wrong.
    s.play.guesses[first] = b.truth[first] == 'Z' ? 'Y' : 'Z';
    s.play.hinted = LetterSet{1} << first;  // a hint that is not the answer
  }));
  EXPECT_TRUE(refused([](SavedGame& s, const GuessBoard& b) {
    s.play.marked_wrong = LetterSet{1} << (b.letters[0] - 'A');  // a right guess marked wrong
  }));
  Game fresh("Abc abc.");
  // The unspoiled game is taken, so the refusals above come from the spoiling.
  EXPECT_TRUE(restore_board(fresh.board, good));
}

TEST(SolvedRecord, CountsTheGamesAndKeepsTheBestTimedOne) {
  SolvedRecord record;
  add_solved_game(record, 90'000, false);  // no clock shown: no time
  EXPECT_EQ(format_solved_record(record), "tangleword record 1\nsolved 1\nbest none\n");
  add_solved_game(record, 252'000, true);
  add_solved_game(record, 160'000, true);
  add_solved_game(record, 200'000, true);
  // The untimed game counts too, and the later 200'000 does not replace the better 160'000.
  EXPECT_EQ(record.solved, 4);
  EXPECT_EQ(record.best_ms, 160'000);
  std::string file = format_solved_record(record);
  std::optional<SolvedRecord> back = parse_solved_record(file);
  ASSERT_TRUE(back) << file;
  EXPECT_EQ(format_solved_record(*back), file);
}

TEST(SolvedRecord, EveryDamagedFieldIsRefused) {
  const std::string good = "tangleword record 1\nsolved 12\nbest 160000\n";
  ASSERT_TRUE(parse_solved_record(good));
  for (const std::string& damaged : {
           std::string("tangleword record 2\nsolved 12\nbest 160000\n"),
           std::string("tangleword game 1\nsolved 12\nbest 160000\n"),
           std::string("tangleword record 1\nsolved -1\nbest 160000\n"),
           std::string("tangleword record 1\nsolved 012\nbest 160000\n"),
           std::string("tangleword record 1\nsolved 0\nbest 160000\n"),  // a best time with no game
           std::string("tangleword record 1\nsolved 12\nbest 99999999999999\n"),
           std::string("tangleword record 1\nsolved 12\nbest\n"),
           std::string("tangleword record 1\nbest 160000\nsolved 12\n"),
           std::string("tangleword record 1\nsolved 12\nbest 160000"),
           std::string("tangleword record 1\nsolved 12\nbest 160000\nmore 1\n"),
           good + std::string(kMostSolvedRecordSize, ' '),
       })
    EXPECT_FALSE(parse_solved_record(damaged)) << damaged;
  // Cut inside the last number, as at "best 1600", the text would pass for a much better time; the
  // absent line end gives it away.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(parse_solved_record(good.substr(0, n))) << n;
  // No solved games is valid together with "best none"; with a time it is refused above.
  EXPECT_TRUE(parse_solved_record("tangleword record 1\nsolved 0\nbest none\n"));
}

TEST(PlayClock, CountsOnlyWhileItRuns) {
  // The -1 marks a clock that stands; 5'000 is time kept from before.
  PlayClock clock{5'000, -1};
  EXPECT_EQ(clock_time(clock, 100), 5'000);
  EXPECT_EQ(next_second(clock, 100), -1) << "standing: nothing to draw";
  run_clock(clock, 1'000);
  run_clock(clock, 2'000);  // already running: the stretch began at 1000
  // This is the 5'000 kept plus 3'000 - 1'000; a restart at 2'000 would have given 6'000.
  EXPECT_EQ(clock_time(clock, 3'000), 7'000);
  stop_clock(clock, 3'000);
  EXPECT_EQ(clock_time(clock, 1'000'000), 7'000);
  run_clock(clock, 10'000);
  // A second is 1'000'000'000 here, so the clock counts nanoseconds. With 7'000 already played,
  // the next whole second is 999'993'000 away, at 1'000'003'000.
  EXPECT_EQ(next_second(clock, 10'000), 10'000 + 1'000'000'000 - 7'000);
}

}  // namespace
