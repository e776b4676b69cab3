#include "core/solver/puzzle_check.hpp"

#include <bit>
#include <cstdint>
#include <vector>

#include "core/solver/cipher_text.hpp"
#include "core/solver/solver.hpp"

namespace {

constexpr size_t kWordsShown = 2;  // of the puzzle's words, where two readings differ

// A full key from plain capitals: an absent cipher letter takes a plain letter left free.
Key full_key(const std::array<char, 26>& plain) {
  Key key;
  uint32_t used = 0;
  for (size_t c = 0; c < 26; ++c) {
    key[c] = plain[c] == '.' ? int8_t{-1} : static_cast<int8_t>(plain[c] - 'A');
    if (key[c] >= 0) used |= 1u << key[c];
  }
  int8_t free = 0;
  for (int8_t& p : key) {
    if (p >= 0) continue;
    while (used & (1u << free)) ++free;
    p = free;
    used |= 1u << free;
  }
  return key;
}

// The first words of text (runs of letters) that the two readings read differently.
void differing_words(std::string_view text, const std::array<char, 26>& a, const std::array<char, 26>& b,
                     PuzzleCheck& check) {
  size_t shown = 0;
  for (size_t i = 0; i < text.size() && shown < kWordsShown;) {
    if (cipher_letter(text[i]) < 0) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && cipher_letter(text[i]) >= 0) ++i;
    std::string_view word = text.substr(start, i - start);
    std::string one = decipher(word, a), two = decipher(word, b);
    if (one == two) continue;
    if (word.size() > kLongestShownWord) {
      one = one.substr(0, kLongestShownWord) + "...";
      two = two.substr(0, kLongestShownWord) + "...";
    }
    if (shown++ > 0) check.solved += ' ', check.other += ' ';
    check.solved += one;
    check.other += two;
  }
}

}  // namespace

PuzzleCheck check_puzzle(std::string_view puzzle, const std::array<char, 26>& answer) {
  PuzzleCheck check;
  uint32_t present = 0;
  std::vector<size_t> often(26, 0);
  for (char ch : puzzle)
    if (int c = cipher_letter(ch); c >= 0) ++often[static_cast<size_t>(c)];
  for (size_t c = 0; c < 26; ++c)
    if (answer[c] != '.') present |= 1u << c;
  if (present == 0) {  // nothing to read, as --solve says
    check.no_letters = true;
    return check;
  }
  Solution solution = solve_cryptogram(puzzle);
  const bool right = solution.plain == answer && solution.verdict.reads_as_english;
  if (right && is_sure(solution)) {
    check.one_way = true;
    return check;
  }
  const Key key = full_key(answer);
  const std::vector<Key> rivals = {full_key(solution.plain)};
  LetterDoubts doubts = right ? solution.doubts : judge_key(puzzle, key, 0, rivals, solution.verdict.reads_as_english);
  const int most = std::popcount(present) / 2;
  uint32_t given = 0;
  while (doubts.doubted != 0 && static_cast<int>(check.give.size()) < most) {
    uint32_t choice = doubts.doubted;
    for (const OtherReading& r : doubts.readings)
      if (r.changed & doubts.doubted) {
        choice = r.changed & doubts.doubted;
        break;
      }
    int best = -1;
    for (int c = 0; c < 26; ++c)
      if ((choice & (1u << c)) && (best < 0 || often[static_cast<size_t>(c)] > often[static_cast<size_t>(best)]))
        best = c;
    given |= 1u << best;
    check.give += static_cast<char>('A' + best);
    doubts = judge_key(puzzle, key, given, rivals, solution.verdict.reads_as_english);
  }
  // Letters that settle every doubt make it read one way even where the
  // solver, told nothing, read it otherwise: its reading is then a rival
  // those letters rule out.
  check.one_way = doubts.doubted == 0;
  if (check.one_way) return check;
  if (!right) {
    differing_words(puzzle, answer, solution.plain, check);
  } else {
    for (const OtherReading& r : doubts.readings)
      if (!r.solved.empty()) {
        check.solved = r.solved;
        check.other = r.other;
        break;
      }
  }
  return check;
}
