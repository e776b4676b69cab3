/*
 * Turns a board's play into a small text and back, and names the file by a hash of the puzzle's
 * solved text. Saving goes from keep_board to format_saved_game; loading goes from
 * parse_saved_game, which tests what the text alone can show, to restore_board, which tests it
 * against the puzzle. Each value has one accepted spelling, so a game that parses is written again
 * the same.
 */
#include "core/game/saved_game.hpp"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/game/kept_fields.hpp"

namespace {

constexpr char kFirstLine[] = "tangleword game 1";
constexpr char kSuffix[] = ".game";

const char kHex[] = "0123456789abcdef";

// Fills from the last digit back and keeps leading zeros, so the text is 16 long for any value, as
// parse_hex demands: 255 ends in "ff" after fourteen zeros.
std::string hex(uint64_t value) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kHex[value & 15];
  return text;
}

bool parse_hex(std::string_view text, uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char c : text) {
    // Capital digits are refused, since hex does not write them.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return true;
}

std::string letters_of(LetterSet set) {
  std::string text;
  for (int i = 0; i < 26; ++i)
    if (set & (LetterSet{1} << i)) text += static_cast<char>('A' + i);
  return text;
}

// Cipher letters in alphabetical order, each once.
bool parse_letters(std::string_view text, LetterSet& set) {
  set = 0;
  char last = 0;
  for (char c : text) {
    // Each letter must come after the one before, which rules out repeats as well: "ACF" passes,
    // "CA" and "AA" do not.
    if (c < 'A' || c > 'Z' || c <= last) return false;
    set |= letter_bit(c);
    last = c;
  }
  return true;
}

// For each cipher letter its guess or '.'; no plain letter guessed twice.
bool parse_guesses(std::string_view text, LetterTable& guesses) {
  if (text.size() != 26) return false;
  LetterSet used = 0;
  for (size_t i = 0; i < 26; ++i) {
    char c = text[i];
    if (c == '.') {
      guesses[i] = 0;
      continue;
    }
    // Here the set is of plain letters, not cipher letters. Two cipher letters with the same guess
    // would break the rule place_guess keeps.
    if (c < 'A' || c > 'Z' || (used & letter_bit(c))) return false;
    used |= letter_bit(c);
    guesses[i] = c;
  }
  return true;
}

LetterSet guessed_set(const LetterTable& guesses) {
  LetterSet set = 0;
  for (size_t i = 0; i < 26; ++i)
    if (guesses[i] != 0) set |= LetterSet{1} << i;
  return set;
}

}  // namespace

// Takes the hash so far, so a text fed in pieces gives the same result as in one go.
uint64_t identity_hash(std::string_view text, uint64_t hash) {
  for (char c : text) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed, and the same
    // text would hash differently from one platform to another.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Hashes the text with the answer filled in, so the same text under another cipher alphabet has
// the same identity. Changing what is hashed here would give puzzles other names, and games
// already saved would no longer be found under them.
uint64_t plain_identity(std::span<const std::string> puzzle, const LetterTable& truth) {
  uint64_t hash = kIdentityStart;
  std::string plain;
  for (const std::string& line : puzzle) {
    plain = line;
    for (char& c : plain)
      if (c >= 'A' && c <= 'Z') c = truth[static_cast<size_t>(c - 'A')];
    hash = identity_hash(plain, hash);
    // The line end counts, so "AB", "C" and "A", "BC" differ.
    hash = identity_hash("\n", hash);
  }
  return hash;
}

std::string saved_game_name(uint64_t puzzle) { return hex(puzzle) + kSuffix; }

bool is_saved_game_name(std::string_view name) {
  uint64_t value;
  // sizeof counts the closing zero, hence the 1 taken off: a name is 16 digits and 5 characters
  // more. The length is tested first, as substr throws when it starts past the end.
  constexpr size_t suffix = sizeof kSuffix - 1;
  return name.size() == 16 + suffix && name.substr(16) == kSuffix && parse_hex(name.substr(0, 16), value);
}

// The undo steps are not kept, so a restored game starts with none.
SavedGame keep_board(const GuessBoard& board, uint64_t puzzle, int16_t seed, int64_t clock_ms) {
  SavedGame game;
  game.puzzle = puzzle;
  game.seed = seed;
  game.letters = board.letters.size();
  game.play = board.play;
  game.clock_ms = clock_ms;
  return game;
}

std::string format_saved_game(const SavedGame& game) {
  std::string guesses;
  // A dot holds the place of a letter without a guess, so that position alone tells the cipher
  // letter.
  for (char c : game.play.guesses) guesses += c ? c : '.';
  // The keys and their order must match the list in parse_saved_game. An empty set still writes
  // the blank after its key, which take_fields requires.
  return std::string(kFirstLine) + "\n" + "puzzle " + hex(game.puzzle) + "\n" + "seed " + std::to_string(game.seed) +
         "\n" + "letters " + std::to_string(game.letters) + "\n" + "guesses " + guesses + "\n" + "hinted " +
         letters_of(game.play.hinted) + "\n" + "wrong " + letters_of(game.play.marked_wrong) + "\n" + "hints " +
         std::to_string(game.play.hints) + "\n" + "checks " + std::to_string(game.play.checks) + "\n" + "cursor " +
         std::to_string(game.play.cursor) + "\n" + "clock " + std::to_string(game.clock_ms) + "\n";
}

std::optional<SavedGame> parse_saved_game(std::string_view text) {
  if (text.size() > kMostSavedGameSize) return std::nullopt;
  std::vector<std::string_view> v;
  if (!take_fields(text, kFirstLine,
                   {"puzzle", "seed", "letters", "guesses", "hinted", "wrong", "hints", "checks", "cursor", "clock"},
                   v))
    return std::nullopt;
  SavedGame game;
  int64_t seed, letters, hints, checks, cursor, clock;
  // The chain stops at the first value that fails and leaves later numbers unset, so they may be
  // used only after the test below. The ranges given here are what make the narrowing casts that
  // follow lose nothing.
  bool read = parse_hex(v[0], game.puzzle) && parse_decimal(v[1], INT16_MIN, INT16_MAX, seed) &&
              parse_decimal(v[2], 0, INT64_MAX / 2, letters) && parse_guesses(v[3], game.play.guesses) &&
              parse_letters(v[4], game.play.hinted) && parse_letters(v[5], game.play.marked_wrong) &&
              parse_decimal(v[6], 0, INT_MAX, hints) && parse_decimal(v[7], 0, INT_MAX, checks) &&
              parse_decimal(v[8], 0, INT64_MAX / 2, cursor) && parse_decimal(v[9], 0, kMostClockMs, clock);
  if (!read) return std::nullopt;
  game.seed = static_cast<int16_t>(seed);
  game.letters = static_cast<size_t>(letters);
  game.play.hints = static_cast<int>(hints);
  game.play.checks = static_cast<int>(checks);
  game.play.cursor = static_cast<size_t>(cursor);
  game.clock_ms = clock;
  // A hint or a mark stands on a guess; the cursor on an occurrence.
  LetterSet guessed = guessed_set(game.play.guesses);
  // A hint puts in the right letter and a mark means a wrong one, so no letter can have both.
  if ((game.play.hinted & ~guessed) || (game.play.marked_wrong & ~guessed) ||
      (game.play.hinted & game.play.marked_wrong))
    return std::nullopt;
  // Cursor 0 is allowed without any letter, as that is where an empty board's cursor rests.
  if (game.play.cursor >= game.letters && !(game.play.cursor == 0 && game.letters == 0)) return std::nullopt;
  return game;
}

// Tests everything before it touches the board, so a refused game leaves the play and its undo
// steps as they were. The identity, seed and clock in game are not looked at here.
bool restore_board(GuessBoard& board, const SavedGame& game) {
  // The max lets cursor 0 through for a puzzle without letters.
  if (game.letters != board.letters.size() || game.play.cursor >= std::max<size_t>(1, board.letters.size()))
    return false;
  for (size_t i = 0; i < 26; ++i) {
    LetterSet bit = LetterSet{1} << i;
    bool guessed = game.play.guesses[i] != 0;
    if (guessed && board.counts[i] == 0) return false;  // a letter the puzzle lacks
    bool right = game.play.guesses[i] == board.truth[i];
    bool sure = !(board.doubted & bit);
    // A hinted letter must be one hints may tell, with its right guess; otherwise the person would
    // be locked to a wrong letter.
    if ((game.play.hinted & bit) && !(sure && right)) return false;
    // The other way round for a mark: check_guesses sets it just on a wrong guess of a letter not
    // doubted.
    if ((game.play.marked_wrong & bit) && !(sure && !right)) return false;
  }
  board.play = game.play;
  // Old steps belong to the play just replaced; undoing into them would mix two games.
  board.steps.clear();
  return true;
}
