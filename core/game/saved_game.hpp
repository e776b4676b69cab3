#pragma once
// A game kept between runs: what of a guess board outlives the run, its
// puzzle named by the hash of an identity string (the plain text of
// tangleword's own puzzles, the cryptogram of one given as it stands), and
// the file it is kept in, written and read back with every field checked.
//
//   SavedGame kept = keep_board(board, puzzle_hash, seed, clock_ms);
//   std::string file = format_saved_game(kept);      // written whole
//   std::optional<SavedGame> back = parse_saved_game(file);
//   if (back && restore_board(board, *back)) ...     // else passed over
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/game/guess_board.hpp"

struct SavedGame {
  uint64_t puzzle = 0;   // the hash of the puzzle's identity
  int16_t seed = 0;      // the seed the puzzle was made with
  size_t letters = 0;    // the occurrences of cipher letters in the puzzle
  BoardPlay play;        // the board's guesses, marks, cursor and counts
  int64_t clock_ms = 0;  // the time the clock had counted
};

// A file larger than this is no kept game.
constexpr size_t kMostSavedGameSize = 1024;

// FNV-1a over the text, going on from hash: an identity hashed in pieces.
constexpr uint64_t kIdentityStart = 14695981039346656037ull;
uint64_t identity_hash(std::string_view text, uint64_t hash = kIdentityStart);
// The identity of one of tangleword's own puzzles: its plain text as the
// answer reads the cipher lines, each line with an LF.
uint64_t plain_identity(std::span<const std::string> puzzle, const LetterTable& truth);
// The file's name: the hash in 16 hexadecimal digits, then ".game".
std::string saved_game_name(uint64_t puzzle);
// The name is one that saved_game_name gives.
bool is_saved_game_name(std::string_view name);

SavedGame keep_board(const GuessBoard& board, uint64_t puzzle, int16_t seed, int64_t clock_ms);
std::string format_saved_game(const SavedGame& game);
// Every line and field as format_saved_game writes them, in range and
// consistent with each other; nothing otherwise.
std::optional<SavedGame> parse_saved_game(std::string_view text);
// The kept game put on the board of its puzzle, undo kept from then on;
// false, with the board untouched, when it does not fit it (another
// puzzle, a letter the puzzle lacks, a hint or mark the answer denies).
bool restore_board(GuessBoard& board, const SavedGame& game);
