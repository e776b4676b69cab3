#include "core/game/saved_game.hpp"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr char kFirstLine[] = "tangleword game 1";
constexpr char kSuffix[] = ".game";
constexpr int64_t kMostClockMs = int64_t{100} * 366 * 24 * 3600 * 1000;  // a century

const char kHex[] = "0123456789abcdef";

std::string hex(uint64_t value) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kHex[value & 15];
  return text;
}

bool parse_hex(std::string_view text, uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return true;
}

// A decimal number as format_saved_game writes it: an optional '-', digits
// with no needless leading zero, within [least, most].
bool parse_decimal(std::string_view text, int64_t least, int64_t most, int64_t& value) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return false;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (negative && n == 0) return false;
  value = negative ? -n : n;
  return value >= least && value <= most;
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

// The file's lines, each "key value", in the order written.
struct Fields {
  std::vector<std::string_view> values;
  bool take(std::string_view text, std::initializer_list<std::string_view> keys) {
    if (text.empty() || text.back() != '\n') return false;
    text.remove_suffix(1);
    for (std::string_view key : keys) {
      size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
      values.push_back(line.substr(key.size() + 1));
      if (end == std::string_view::npos) return values.size() == keys.size();
      text.remove_prefix(end + 1);
    }
    return false;  // lines left over
  }
};

}  // namespace

uint64_t identity_hash(std::string_view text, uint64_t hash) {
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

uint64_t plain_identity(std::span<const std::string> puzzle, const LetterTable& truth) {
  uint64_t hash = kIdentityStart;
  std::string plain;
  for (const std::string& line : puzzle) {
    plain = line;
    for (char& c : plain)
      if (c >= 'A' && c <= 'Z') c = truth[static_cast<size_t>(c - 'A')];
    hash = identity_hash(plain, hash);
    hash = identity_hash("\n", hash);
  }
  return hash;
}

std::string saved_game_name(uint64_t puzzle) { return hex(puzzle) + kSuffix; }

bool is_saved_game_name(std::string_view name) {
  uint64_t value;
  constexpr size_t suffix = sizeof kSuffix - 1;
  return name.size() == 16 + suffix && name.substr(16) == kSuffix && parse_hex(name.substr(0, 16), value);
}

SavedGame keep_board(const GuessBoard& board, uint64_t puzzle, int16_t seed, int64_t clock_ms) {
  SavedGame game;
  game.puzzle = puzzle;
  game.seed = seed;
  game.letters = board.letters.size();
  game.guesses = board.guesses;
  game.hinted = board.hinted;
  game.marked_wrong = board.marked_wrong;
  game.hints = board.hints;
  game.checks = board.checks;
  game.cursor = board.cursor;
  game.clock_ms = clock_ms;
  return game;
}

std::string format_saved_game(const SavedGame& game) {
  std::string guesses;
  for (char c : game.guesses) guesses += c ? c : '.';
  return std::string(kFirstLine) + "\n" + "puzzle " + hex(game.puzzle) + "\n" + "seed " + std::to_string(game.seed) +
         "\n" + "letters " + std::to_string(game.letters) + "\n" + "guesses " + guesses + "\n" + "hinted " +
         letters_of(game.hinted) + "\n" + "wrong " + letters_of(game.marked_wrong) + "\n" + "hints " +
         std::to_string(game.hints) + "\n" + "checks " + std::to_string(game.checks) + "\n" + "cursor " +
         std::to_string(game.cursor) + "\n" + "clock " + std::to_string(game.clock_ms) + "\n";
}

std::optional<SavedGame> parse_saved_game(std::string_view text) {
  if (text.size() > kMostSavedGameSize) return std::nullopt;
  std::string_view first = kFirstLine;
  if (text.substr(0, first.size() + 1) != std::string(kFirstLine) + "\n") return std::nullopt;
  text.remove_prefix(first.size() + 1);
  Fields f;
  if (!f.take(text, {"puzzle", "seed", "letters", "guesses", "hinted", "wrong", "hints", "checks", "cursor", "clock"}))
    return std::nullopt;
  SavedGame game;
  int64_t seed, letters, hints, checks, cursor, clock;
  bool read = parse_hex(f.values[0], game.puzzle) && parse_decimal(f.values[1], INT16_MIN, INT16_MAX, seed) &&
              parse_decimal(f.values[2], 0, INT64_MAX / 2, letters) && parse_guesses(f.values[3], game.guesses) &&
              parse_letters(f.values[4], game.hinted) && parse_letters(f.values[5], game.marked_wrong) &&
              parse_decimal(f.values[6], 0, INT_MAX, hints) && parse_decimal(f.values[7], 0, INT_MAX, checks) &&
              parse_decimal(f.values[8], 0, INT64_MAX / 2, cursor) &&
              parse_decimal(f.values[9], 0, kMostClockMs, clock);
  if (!read) return std::nullopt;
  game.seed = static_cast<int16_t>(seed);
  game.letters = static_cast<size_t>(letters);
  game.hints = static_cast<int>(hints);
  game.checks = static_cast<int>(checks);
  game.cursor = static_cast<size_t>(cursor);
  game.clock_ms = clock;
  // A hint or a mark stands on a guess; the cursor on an occurrence.
  LetterSet guessed = guessed_set(game.guesses);
  if ((game.hinted & ~guessed) || (game.marked_wrong & ~guessed) || (game.hinted & game.marked_wrong))
    return std::nullopt;
  if (game.cursor >= game.letters && !(game.cursor == 0 && game.letters == 0)) return std::nullopt;
  return game;
}

bool restore_board(GuessBoard& board, const SavedGame& game) {
  if (game.letters != board.letters.size() || game.cursor >= std::max<size_t>(1, board.letters.size())) return false;
  for (size_t i = 0; i < 26; ++i) {
    LetterSet bit = LetterSet{1} << i;
    bool guessed = game.guesses[i] != 0;
    if (guessed && board.counts[i] == 0) return false;  // a letter the puzzle lacks
    bool right = game.guesses[i] == board.truth[i];
    bool sure = !(board.doubted & bit);
    if ((game.hinted & bit) && !(sure && right)) return false;
    if ((game.marked_wrong & bit) && !(sure && !right)) return false;
  }
  board.guesses = game.guesses;
  board.hinted = game.hinted;
  board.marked_wrong = game.marked_wrong;
  board.hints = game.hints;
  board.checks = game.checks;
  board.cursor = game.cursor;
  board.steps.clear();
  return true;
}
