#include "tangleword/play.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/word/guess_board.hpp"
#include "core/word/letter_map.hpp"
#include "core/base/messages.hpp"
#include "core/base/random.hpp"
#include "run/session.hpp"
#include "tangleword/puzzle_seed.hpp"
#include "tangleword/puzzle_text.hpp"
#include "tangleword/solving_screen.hpp"
#include "terminal/console.hpp"
#include "terminal/screen_keys.hpp"
#include "terminal/whole_screen.hpp"

namespace {

// One key's work on the board; false when it leaves.
bool apply_key(SolvingState& state, const ScreenKey& key) {
  GuessBoard& board = state.board;
  if (key.kind == KeyKind::changed) return true;
  if (state.solved_ns >= 0 || key.kind == KeyKind::escape) return false;
  switch (key.kind) {
    case KeyKind::up: cursor_up(board, state.layout); break;
    case KeyKind::down: cursor_down(board, state.layout); break;
    case KeyKind::right:
    case KeyKind::tab: cursor_next(board); break;
    case KeyKind::left:
    case KeyKind::back_tab: cursor_previous(board); break;
    case KeyKind::erase: take_back_guess(board); break;
    case KeyKind::byte:
      if (key.byte < 128 && std::isalpha(key.byte))
        put_guess(board, static_cast<char>(key.byte));
      else if (key.byte == '?')
        give_hint(board);
      else if (key.byte == ' ')
        take_back_guess(board);
      break;
    default: break;
  }
  if (is_solved(board)) state.solved_ns = monotonic_ns();
  return true;
}

// Until Esc, or any key once it is solved.
void solve(SolvingState& state) {
  state.started_ns = monotonic_ns();
  if (is_solved(state.board)) state.solved_ns = state.started_ns;  // no letter to find
  do draw_solving_screen(state);
  while (apply_key(state, read_screen_key()));
}

// The terminal the puzzle is solved on, whatever the standard streams are.
int open_controlling_terminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && !isatty(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void run_play(const Program&, const CommandLine& line, Session& s) {
  if (s.input_stream.fd() == STDIN_FILENO && isatty(STDIN_FILENO)) console_abort(message::kPlayTextFromFile, 2);
  int tty = open_controlling_terminal();
  if (tty < 0) console_abort(message::kNoTerminalToPlay, 2);
  PuzzleSeed seed = puzzle_seed(line);
  RandomGenerator rng;
  rng.seed_random(seed.value);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);
  SolvingState state;
  state.puzzle = read_puzzle(s, letter_map);
  state.board = make_guess_board(state.puzzle, letter_map);

  if (!open_whole_screen(tty)) console_abort(message::kNoTerminalToPlay, 2);
  solve(state);
  close_whole_screen();
  tell_seed(seed);
  end_well(s);
}
