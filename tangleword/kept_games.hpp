#pragma once
// The folder of kept games, $XDG_STATE_HOME/tangleword (~/.local/state/tangleword
// when it is unset or not absolute; made 0700 when missing, an existing one
// left as it is): one small file a game, named by its puzzle's hash, and
// the record of solved games, each written whole through a temporary file
// (0600) and a rename; the 100 newest games kept.
#include <cstdint>
#include <string>

#include "core/game/saved_game.hpp"
#include "core/game/solved_record.hpp"

constexpr size_t kMostKeptGames = 100;

// What the folder holds for a puzzle.
struct KeptLookup {
  enum { none, found, damaged } state = none;
  SavedGame game;    // when found: read and checked as a file, not yet against the board
  std::string file;  // the file's path, for the note on a damaged one
};

KeptLookup look_up_kept_game(uint64_t puzzle);
// How keeping a game went.
struct KeepResult {
  bool kept = false;
  std::string folder;  // where it went or would have gone; empty when no folder is named
  int error = 0;       // why it could not be kept, when there is a folder
};
// The game written whole, the folder pruned to the newest.
KeepResult keep_game(const SavedGame& game);
// What came of adding a solved game to the record.
struct RecordResult {
  bool kept = false;     // the record was written with the game
  bool damaged = false;  // the record there could not be read: it starts again
  SolvedRecord record;   // with the game
  std::string folder;    // as for KeepResult
  std::string file;      // the record's path, for the notes
  int error = 0;         // why it could not be written, when there is a folder
};
// One more game solved in clock_ms, timed when its clock was shown.
RecordResult record_solved_game(int64_t clock_ms, bool timed);
// The puzzle's kept game is removed, when there is one.
void forget_kept_game(uint64_t puzzle);
