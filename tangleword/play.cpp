#include "tangleword/play.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/messages.hpp"
#include "core/base/random.hpp"
#include "core/game/guess_board.hpp"
#include "core/game/saved_game.hpp"
#include "core/io/descriptors.hpp"
#include "core/puzzle/letter_map.hpp"
#include "core/solver/solver.hpp"
#include "run/session.hpp"
#include "tangleword/kept_games.hpp"
#include "tangleword/option_ids.hpp"
#include "tangleword/puzzle_seed.hpp"
#include "tangleword/puzzle_text.hpp"
#include "tangleword/solving_screen.hpp"
#include "terminal/console.hpp"
#include "terminal/screen_keys.hpp"
#include "terminal/whole_screen.hpp"

namespace {

// A game holds about five times its text.
constexpr TextLimit kPlayLimit = {size_t{16} << 20, message::kTooLongToPlay};

// A game from its start to the line it leaves on the shell's screen.
struct Game {
  SolvingState state;
  PuzzleSeed seed;
  uint64_t puzzle = 0;     // the hash of the puzzle's identity: its kept file's name
  std::string input;       // the input file as named, for the command that makes it again; empty for standard input
  std::string note;        // told after the screen is left: a kept game passed over
  int column_goal = -1;    // the column Up, Down and the page keys keep, from the first of them
  bool seeded = true;      // the puzzle is made with seed, told at the end, a kept one resumed by it
  bool on_screen = false;  // the screen is up: an end now keeps the game and tells how it stood
  std::array<std::string, 26> may_be;  // a cryptogram's doubted letter: the solver's other plain letters for it
};

Game* current = nullptr;  // the game an ending signal leaves

void take_typed_byte(Game& game, const Keystroke& key);

// Told on the status line until the next key, in fewer words where it would not fit.
void say(SolvingState& state, std::string said, std::string briefly) {
  state.said = std::move(said);
  state.said_briefly = std::move(briefly);
}

// "B or M": the plain letters a doubted cipher letter may be, the solver's reading first.
std::string may_be(const Game& game, char cipher) {
  size_t c = static_cast<size_t>(cipher - 'A');
  return joined_letters(std::string(1, game.state.board.truth[c]) + game.may_be[c], message::kListOr);
}

// The column Up and Down keep: where the first of them started.
int kept_column(Game& game) {
  const SolvingState& s = game.state;
  if (game.column_goal < 0 && s.board.play.cursor < s.layout.letters)
    game.column_goal = place_of(s.layout, s.board.play.cursor).column;
  return game.column_goal;
}

// One key's work on the board; false when it leaves.
bool take_keystroke(Game& game, const Keystroke& key) {
  SolvingState& state = game.state;
  GuessBoard& board = state.board;
  if (key.kind == KeystrokeKind::changed || key.kind == KeystrokeKind::tick) return true;
  if (state.ended || key.kind == KeystrokeKind::escape) return false;
  if (state.too_small) return true;  // nothing changes unseen
  say(state, "", "");
  bool vertical = key.kind == KeystrokeKind::up || key.kind == KeystrokeKind::down ||
                  key.kind == KeystrokeKind::page_up || key.kind == KeystrokeKind::page_down;
  if (!vertical) game.column_goal = -1;
  long page = static_cast<long>(state.shown_rows);
  switch (key.kind) {
    case KeystrokeKind::up:
      cursor_up(board, state.layout, kept_column(game));
      break;
    case KeystrokeKind::down:
      cursor_down(board, state.layout, kept_column(game));
      break;
    case KeystrokeKind::page_up:  // the view goes with the cursor: its row stays where it stood
      cursor_rows(board, state.layout, -page, kept_column(game));
      state.top -= std::min(state.top, state.shown_rows);
      break;
    case KeystrokeKind::page_down:
      cursor_rows(board, state.layout, page, kept_column(game));
      state.top += state.shown_rows;
      break;
    case KeystrokeKind::home:
      cursor_row_start(board, state.layout);
      break;
    case KeystrokeKind::end:
      cursor_row_end(board, state.layout);
      break;
    case KeystrokeKind::right:
      cursor_next(board);
      break;
    case KeystrokeKind::left:
      cursor_previous(board);
      break;
    case KeystrokeKind::tab:
      cursor_next_open(board);
      break;
    case KeystrokeKind::back_tab:
      cursor_previous_open(board);
      break;
    case KeystrokeKind::erase:
      if (!take_back_guess(board)) say(state, message::kHintStays, message::kHintStaysBriefly);
      break;
    case KeystrokeKind::byte:
      take_typed_byte(game, key);
      break;
    default:
      break;
  }
  if (is_solved(board)) {
    state.ended = true;
    stop_clock(state.clock, unstopped_ns());
  }
  return true;
}

// A key that is a byte: a letter, or one of the game's own.
void take_typed_byte(Game& game, const Keystroke& key) {
  GuessBoard& board = game.state.board;
  unsigned char b = key.byte;
  if (b < 128 && std::isalpha(b)) {
    if (!put_guess(board, static_cast<char>(b))) say(game.state, message::kHintStays, message::kHintStaysBriefly);
  } else if ((b == kHintKeystroke || b == kCheckKeystroke) && !any_sure(board)) {
    say(game.state, message::kNoSureHint, message::kNoSureHintBriefly);
  } else if (b == kHintKeystroke && !is_sure_of(board, cursor_letter(board))) {
    std::string letters = may_be(game, cursor_letter(board));
    say(game.state, filled(message::kNotSureOfLetter, {letters}), filled(message::kNotSureOfLetterBriefly, {letters}));
  } else if (b == kHintKeystroke) {
    give_hint(board);
  } else if (b == ' ' && !take_back_guess(board)) {
    say(game.state, message::kHintStays, message::kHintStaysBriefly);
  } else if (b == kUndoKey) {
    undo_change(board);
  } else if (b == kClearKey) {
    clear_guesses(board);
  } else if (b == kCheckKeystroke) {
    check_guesses(board);
  }
}

// Drawn, with the clock running only while the puzzle is on the screen.
void draw(SolvingState& state) {
  int64_t now = unstopped_ns();
  draw_solving_screen(state, now);
  if (state.too_small || state.ended)
    stop_clock(state.clock, now);
  else
    run_clock(state.clock, now);
}

// When the shown clock turns its next second, on the monotonic clock; -1 for never.
int64_t next_tick(const SolvingState& state) {
  if (!state.show_clock) return -1;
  int64_t now = unstopped_ns();
  int64_t next = next_second(state.clock, now);
  return next < 0 ? -1 : monotonic_ns() + (next - now);
}

// Until Esc, or any key once it is solved.
void solve(Game& game) {
  SolvingState& state = game.state;
  state.ended = is_solved(state.board);  // no letter to find
  do draw(state);
  while (take_keystroke(game, read_keystroke(next_tick(state))));
}

// The name as a shell reads it back, never as an option.
std::string quoted(std::string name) {
  if (!name.empty() && name[0] == '-') name = "./" + name;
  constexpr std::string_view kPlain = "._/+-=:,@%";
  bool plain = !name.empty();
  for (unsigned char c : name) plain = plain && (std::isalnum(c) || kPlain.find(static_cast<char>(c)) != kPlain.npos);
  if (plain) return name;
  std::string text = "'";
  for (char c : name) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

// Lines on the shell's screen, each wrapped at whole words to its width.
void tell(std::string_view text) {
  for (size_t at = 0; at <= text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    print_wrapped(text.substr(at, end - at));
    at = end + 1;
  }
}

// A solved game added to the record: how many are solved and, with the
// clock shown, the best time; what went wrong in the game's note.
std::string recorded(Game& game, int64_t now) {
  const SolvingState& state = game.state;
  RecordResult result = record_solved_game(clock_time(state.clock, now) / 1'000'000, state.show_clock);
  std::string& note = game.note;
  auto add_note = [&note](const std::string& text) {
    if (!note.empty()) note += '\n';
    note += text;
  };
  if (result.damaged) add_note(filled(message::kRecordUnread, {result.file}));
  if (result.folder.empty())
    add_note(message::kRecordNoFolder);
  else if (!result.kept)
    add_note(filled(message::kRecordNotKeptIn, {result.folder}) + "\n" + reason(result.error));
  std::string solved = std::to_string(result.record.solved);
  if (!state.show_clock || result.record.best_ms < 0) return filled(message::kSolvedCount, {solved});
  return filled(message::kSolvedBest, {solved, time_taken(result.record.best_ms * 1'000'000)});
}

// The game kept or forgotten, the screen left, and on the shell's screen
// how it ended and how to make it again.
void leave(Game& game) {
  if (!game.on_screen) return;
  game.on_screen = false;
  SolvingState& state = game.state;
  int64_t now = unstopped_ns();
  stop_clock(state.clock, now);
  std::string line;
  if (state.ended) {
    forget_kept_game(game.puzzle);
    line = end_text(state, now);
    // Only a game whose every letter was sure is counted: "Solved in 4:12; 12 solved, best 2:40."
    if (state.board.doubted == 0 && !line.empty() && line.back() == '.') {
      line.pop_back();
      line.append("; ").append(recorded(game, now));
    }
  } else {
    SavedGame kept = keep_board(state.board, game.puzzle, game.seed.value, clock_time(state.clock, now) / 1'000'000);
    KeepResult result = keep_game(kept);
    std::string guessed = std::to_string(guessed_letters(state.board));
    std::string letters = std::to_string(puzzle_letters(state.board));
    if (result.kept)
      line = filled(message::kLeftKept, {guessed, letters});
    else if (result.folder.empty())
      line = filled(message::kLeftNoFolder, {guessed, letters});
    else
      line = filled(message::kLeftNotKeptIn, {guessed, letters, result.folder}) + "\n" + reason(result.error);
  }
  close_whole_screen();
  if (!game.note.empty()) tell(game.note);
  tell(line);
  if (game.seeded && game.seed.from_clock) {
    std::string seed = std::to_string(game.seed.value);
    if (game.input.empty())
      tell(filled(message::kSeedPlaysAgainFromInput, {seed, seed}));
    else
      tell(filled(message::kSeedPlaysAgain, {seed, seed, quoted(game.input)}));
  }
  flush_output();
}

void leave_on_signal(int) {
  if (current) leave(*current);
}

// The wait for the text's next bytes: Esc leaves at once, before any game.
void wait_for_text_or_leave(int fd) {
  if (fd < 0) {
    flush_output();
    return;
  }
  if (wait_for_text(fd)) return;
  close_whole_screen();
  tell(message::kLeftWhileReading);
  console_exit(0);
}

// The puzzle's lines read while the reading screen stands, Esc heard meanwhile.
std::vector<std::string> read_played_puzzle(Session& s, const LetterMap& letter_map) {
  WaitHook before = set_wait_hook(wait_for_text_or_leave);
  std::vector<std::string> puzzle = read_puzzle(s, letter_map, kPlayLimit);
  set_wait_hook(before);
  return puzzle;
}

// The cipher lines written again in the letters of another letter map.
void recode(std::vector<std::string>& puzzle, const LetterTable& truth, const LetterMap& to) {
  char cipher_of[26];
  for (size_t c = 0; c < 26; ++c)
    cipher_of[c] = static_cast<char>('A' + to[static_cast<size_t>(truth[c] - 'A' + 1)] - 1);
  for (std::string& line : puzzle)
    for (char& c : line)
      if (c >= 'A' && c <= 'Z') c = cipher_of[c - 'A'];
}

LetterMap letter_map_of(int16_t seed) {
  RandomGenerator rng;
  rng.seed_random(seed);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);
  return letter_map;
}

// The kept game of this puzzle put on the board, in its own seed's letters,
// unless -s names another seed or --new asks for a fresh one.
void resume(Game& game, const CommandLine& line) {
  if (line.has(kNewId)) return;
  KeptLookup kept = look_up_kept_game(game.puzzle);
  if (kept.state == KeptLookup::none) return;
  if (kept.state == KeptLookup::damaged) {
    game.note = filled(message::kKeptGameUnread, {kept.file});
    return;
  }
  SolvingState& state = game.state;
  if (game.seeded && !game.seed.from_clock && kept.game.seed != game.seed.value) return;  // N's puzzle replaces it
  if (game.seeded && kept.game.seed != game.seed.value) {
    LetterMap letter_map = letter_map_of(kept.game.seed);
    recode(state.puzzle, state.board.truth, letter_map);
    state.board = make_guess_board(state.puzzle, letter_map);
    game.seed.value = kept.game.seed;
  }
  if (!restore_board(state.board, kept.game)) {
    game.note = filled(message::kKeptGameUnread, {kept.file});
    return;
  }
  state.clock.counted_ns = kept.game.clock_ms * 1'000'000;
}

// A cryptogram from elsewhere, as it stands: its lines read with no letter
// changed but to its capital, the solver's answer the truth, sure or not.
// Its identity is the cryptogram itself, apart from every plain text's.
void set_up_cryptogram(Game& game, Session& s) {
  LetterMap as_it_stands{};
  for (size_t k = 1; k <= 26; ++k) as_it_stands[k] = static_cast<int16_t>(k);
  SolvingState& state = game.state;
  state.puzzle = read_played_puzzle(s, as_it_stands);
  std::string text;
  for (const std::string& line : state.puzzle) (text += line) += '\n';
  Solution solution = solve_cryptogram(text);
  LetterTable answer{};
  for (size_t c = 0; c < 26; ++c) answer[c] = solution.plain[c] == '.' ? '\0' : solution.plain[c];
  state.board = make_guess_board(state.puzzle, answer, solution.doubts.doubted);
  game.may_be = solution.doubts.others;
  game.puzzle = identity_hash(text, identity_hash("cryptogram\n"));
  game.seeded = false;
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

// From a puzzle set up on the open screen (game.state's puzzle and board,
// game.puzzle its identity) to the end: the kept game resumed, the game
// played, kept or forgotten, and its end line. A puzzle from elsewhere sets
// up the same and clears game.seeded.
[[noreturn]] void play_game(Game& game, const CommandLine& line, Session& s) {
  if (game.state.board.letters.empty()) {
    close_whole_screen();
    fail_after_notes(s, message::kNoLettersToSolve);
  }
  resume(game, line);
  current = &game;
  console_set_signal_hook(leave_on_signal);
  game.on_screen = true;
  solve(game);
  leave(game);
  end_well(s);
}

}  // namespace

void run_play(const Program&, const CommandLine& line, Session& s) {
  // A terminal as the text, standard input or INPUT by any name: the keys would be read as the text.
  if (isatty(s.input_stream.fd())) console_abort(message::kPlayTextFromFile, 2);
  int tty = open_controlling_terminal();
  if (tty < 0) console_abort(message::kNoTerminalToPlay, 2);
  static Game game;
  bool cryptogram = line.has(kPuzzleId);
  if (!cryptogram) game.seed = puzzle_seed(line);
  if (s.input_stream.fd() != STDIN_FILENO) game.input = s.input_name;
  SolvingState& state = game.state;
  state.show_clock = !line.has(kNoClockId);

  if (!open_whole_screen(tty)) console_abort(message::kNoTerminalToPlay, 2);
  draw_reading_screen();  // a slow pipe may take a while
  if (cryptogram) {
    set_up_cryptogram(game, s);  // the solver's work while the reading screen stands
    play_game(game, line, s);
  }
  LetterMap letter_map = letter_map_of(game.seed.value);
  state.puzzle = read_played_puzzle(s, letter_map);
  state.board = make_guess_board(state.puzzle, letter_map);
  game.puzzle = plain_identity(state.puzzle, state.board.truth);
  play_game(game, line, s);
}
