#pragma once
// The folder of kept games, $XDG_STATE_HOME/tangleword (~/.local/state/tangleword
// when it is unset or not absolute): one small file a game, named by its
// puzzle's hash, written whole through a temporary file and a rename, the
// 100 newest kept.
#include <cstdint>
#include <string>

#include "core/game/saved_game.hpp"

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
// The puzzle's kept game is removed, when there is one.
void forget_kept_game(uint64_t puzzle);
