// A kept game's file from any bytes: what the parse takes is written back
// byte for byte, and put on a board it never leaves it wrong: the cursor on
// an occurrence, guesses only for the puzzle's letters, no plain letter twice,
// hints and marks only where the answer allows them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/game/guess_board.hpp"
#include "core/game/saved_game.hpp"
#include "core/puzzle/letter_map.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

GuessBoard make_board() {
  RandomGenerator rng;
  rng.seed_random(7);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);
  std::vector<std::string> puzzle(1);
  translate_letters(letter_map, "Pack my box with five dozen liquor jugs.", puzzle[0]);
  return make_guess_board(puzzle, letter_map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<SavedGame> game = parse_saved_game(text);
  if (!game) return 0;
  if (format_saved_game(*game) != text) fail("taken, but not written back the same");
  static const GuessBoard fresh = make_board();
  GuessBoard board = fresh;
  if (!restore_board(board, *game)) return 0;
  if (board.play.cursor >= board.letters.size()) fail("the cursor off the puzzle");
  uint32_t used = 0;
  for (size_t i = 0; i < 26; ++i) {
    char guess = board.play.guesses[i];
    if (guess == 0) continue;
    if (board.counts[i] == 0) fail("a guess for a letter the puzzle lacks");
    if (used & letter_bit(guess)) fail("a plain letter guessed twice");
    used |= letter_bit(guess);
    bool right = guess == board.truth[i];
    if ((board.play.hinted & (1u << i)) && !right) fail("a hint that is not the answer");
    if ((board.play.marked_wrong & (1u << i)) && right) fail("a right guess marked wrong");
  }
  return 0;
}
