#include "core/solver/letter_solve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/base/random.hpp"
#include "core/english/english_model.hpp"
#include "core/english/letter_model.hpp"
#include "core/solver/cipher_text.hpp"
#include "core/solver/doubts.hpp"
#include "core/solver/letter_climb.hpp"
#include "core/solver/word_split.hpp"

namespace {

constexpr size_t kClimbedLetters = 1000;   // the text's first letters the climb scores; enough to solve it
constexpr size_t kAround = 6;              // letters either side of a cipher letter met only past those
constexpr uint64_t kClimbWork = 30000000;  // quadgrams scored in all climbs
constexpr int kRestarts = 40;              // climbs from a random key (and to half the work), before kicks
constexpr size_t kKept = 8;                // the best keys judged as words
constexpr int kPolishPasses = 4;           // passes of swaps judged as words, at most
constexpr size_t kTwoSwapLetters = 150;    // a text this short is tried with two swaps at once
constexpr size_t kTwoSwapFrom = 12;        // the likeliest single swaps a second is tried from
constexpr int16_t kSeed = 2026;            // the draws: the same text always gets the same answer
constexpr size_t kGroupsLeast = 6;         // groups of one size that make a text of groups
constexpr size_t kGroupLeast = 3;          // letters in such a group, at least
constexpr double kLongestRun = 12;         // letters of a run, on average, that words come to at most
constexpr size_t kLongestWord = 24;        // letters of the longest word a spaced text may be alone

size_t draw(RandomGenerator& rng, int n) { return static_cast<size_t>(std::max<int>(rng.random_between(n), 1) - 1); }

struct Found {
  double score;  // the quadgrams' or the words' score
  Key key;
};

// The plain letters of the cipher letters under key.
std::string plain_of(const std::vector<uint8_t>& letters, const Key& key) {
  std::string plain;
  for (uint8_t c : letters) plain += static_cast<char>('A' + key[c]);
  return plain;
}

// The more frequent cipher letter the more frequent English letter.
Key frequency_key(const std::vector<uint8_t>& letters) {
  static constexpr char kByFrequency[] = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
  double often[26] = {};
  for (uint8_t c : letters) often[c] += 1;
  int order[26];
  for (int c = 0; c < 26; ++c) order[c] = c;
  std::stable_sort(order, order + 26, [&](int a, int b) { return often[a] > often[b]; });
  Key key;
  for (int i = 0; i < 26; ++i) key[static_cast<size_t>(order[i])] = static_cast<int8_t>(kByFrequency[i] - 'A');
  return key;
}

}  // namespace

bool without_word_breaks(std::string_view text) {
  std::vector<size_t> runs;
  for (size_t i = 0; i < text.size();) {
    if (cipher_letter(text[i]) < 0) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && cipher_letter(text[i]) >= 0) ++i;
    runs.push_back(i - start);
  }
  if (runs.empty()) return false;
  size_t letters = 0;
  for (size_t r : runs) letters += r;
  if (static_cast<double>(letters) / static_cast<double>(runs.size()) > kLongestRun) return letters > kLongestWord;
  const size_t size = runs.front();
  return runs.size() >= kGroupsLeast && size >= kGroupLeast && runs.back() <= size &&
         std::all_of(runs.begin(), runs.end() - 1, [&](size_t r) { return r == size; });
}

namespace {

// The letters the climb and the judge read.
struct ClimbedLetters {
  std::vector<uint8_t> letters;  // the first ones, then the few around the first place of each met only later
  uint32_t present = 0;          // every cipher letter of the text
  size_t count = 0;              // letters in the whole text
};

ClimbedLetters climbed_letters(std::string_view text) {
  ClimbedLetters found;
  uint32_t climbed = 0;         // the cipher letters in found.letters
  std::vector<uint8_t> recent;  // the last letters read past the first
  size_t wanted = 0;            // letters still to take after a new one
  for (char c : text) {
    int letter = cipher_letter(c);
    if (letter < 0) continue;
    const uint8_t l = static_cast<uint8_t>(letter);
    found.present |= 1u << letter;
    ++found.count;
    if (found.letters.size() < kClimbedLetters) {
      found.letters.push_back(l);
      climbed |= 1u << letter;
      continue;
    }
    if (!(climbed & (1u << letter))) {
      climbed |= 1u << letter;
      found.letters.insert(found.letters.end(), recent.begin(), recent.end());
      found.letters.push_back(l);
      wanted = kAround;
    } else if (wanted > 0) {
      found.letters.push_back(l);
      --wanted;
    }
    recent.push_back(l);
    if (recent.size() > kAround) recent.erase(recent.begin());
  }
  return found;
}

// Climbs from random keys for half the work, then from the best one kicked
// by a few random swaps: the best distinct keys, best first.
std::vector<Found> best_keys(LetterClimb& climb, const std::vector<uint8_t>& letters) {
  RandomGenerator rng;
  rng.seed_random(kSeed);
  std::vector<Found> kept;
  auto keep = [&](double score, const Key& key) {
    std::string plain = plain_of(letters, key);
    for (const Found& f : kept)
      if (plain_of(letters, f.key) == plain) return;
    kept.push_back({score, key});
    std::sort(kept.begin(), kept.end(), [](const Found& a, const Found& b) { return a.score > b.score; });
    if (kept.size() > kKept) kept.pop_back();
  };
  climb.start_at(frequency_key(letters));
  keep(climb.climb(kClimbWork), climb.key());
  for (int round = 0; climb.work() < kClimbWork; ++round) {
    Key key = kept.front().key;
    if (round < kRestarts || climb.work() < kClimbWork / 2) {
      for (int i = 25; i > 0; --i) std::swap(key[static_cast<size_t>(i)], key[draw(rng, i + 1)]);
    } else {
      int swaps = 1 + std::max<int>(rng.random_between(3), 1);  // two to four
      for (int s = 0; s < swaps; ++s) std::swap(key[draw(rng, 26)], key[draw(rng, 26)]);
    }
    climb.start_at(key);
    keep(climb.climb(kClimbWork), climb.key());
  }
  return kept;
}

}  // namespace

Solution solve_letters(std::string_view text) {
  Solution solution;
  solution.plain.fill('.');
  const ClimbedLetters climbed = climbed_letters(text);
  const std::vector<uint8_t>& letters = climbed.letters;
  solution.letters = climbed.count;
  if (letters.empty()) return solution;
  LetterClimb climb(letter_model(), letters);
  const std::vector<Found> kept = best_keys(climb, letters);

  // Judged as words: the best split of each kept key's letters.
  const EnglishModel& model = english_model();
  auto judged = [&](const Key& key) { return split_words(model, plain_of(letters, key)); };
  Found best{-std::numeric_limits<double>::infinity(), {}};
  WordSplit best_split;
  for (const Found& f : kept)
    if (WordSplit split = judged(f.key); split.score > best.score) {
      best = {split.score, f.key};
      best_split = split;
    }

  // Then by words: the swap that raises the split's score most, until none
  // does. Against the other kept keys and every key a swap away from the
  // last: the least margin, the words counted those of the best split that
  // the two decode differently.
  auto changed_words = [&](const Key& key) {
    double changed = 0;
    size_t from = 0;
    for (uint32_t end : best_split.ends) {
      for (size_t i = from; i < end; ++i)
        if (key[letters[i]] != best.key[letters[i]]) {
          changed += 1;
          break;
        }
      from = end;
    }
    return changed;
  };
  auto swaps_from = [&](const Key& from) {
    std::vector<Found> keys;
    for (int a = 0; a < 26; ++a)
      for (int b = a + 1; b < 26; ++b)
        if (climb.present(a) || climb.present(b)) {
          Key key = from;
          std::swap(key[static_cast<size_t>(a)], key[static_cast<size_t>(b)]);
          keys.push_back({judged(key).score, key});
        }
    std::sort(keys.begin(), keys.end(), [](const Found& x, const Found& y) { return x.score > y.score; });
    return keys;
  };
  std::vector<Found> near = swaps_from(best.key);
  for (int pass = 0; pass < kPolishPasses; ++pass) {
    Found better = near.empty() ? best : near.front();
    // In a short text two letters may be swapped at once: from the likeliest
    // single swaps, a second one.
    if (better.score <= best.score + 1e-9 && letters.size() <= kTwoSwapLetters)
      for (size_t k = 0; k < std::min(kTwoSwapFrom, near.size()); ++k)
        if (std::vector<Found> two = swaps_from(near[k].key); !two.empty() && two.front().score > better.score)
          better = two.front();
    if (better.score <= best.score + 1e-9) break;
    best = better;
    best_split = judged(best.key);
    near = swaps_from(best.key);
  }
  for (const Found& f : kept) near.push_back({judged(f.key).score, f.key});
  double margin = std::numeric_limits<double>::infinity();
  for (const Found& f : near)
    if (double changed = changed_words(f.key); changed > 0)
      margin = std::min(margin, (best.score - f.score) / (model.spread * std::sqrt(changed)));

  solution.score = best.score;
  solution.verdict.margin = std::isfinite(margin) ? std::max(0.0, margin) : 0;
  const std::string plain = plain_of(letters, best.key);
  std::set<std::string_view> distinct;
  for (size_t i = 0, from = 0; i < best_split.ends.size(); from = best_split.ends[i++])
    distinct.insert(std::string_view(plain).substr(from, best_split.ends[i] - from));
  solution.verdict.reads_as_english =
      model.reads_as_english(best.score, static_cast<double>(best_split.ends.size()),
                             static_cast<double>(distinct.size()), static_cast<double>(letters.size()));
  for (int c = 0; c < 26; ++c)
    if (climbed.present & (1u << c))
      solution.plain[static_cast<size_t>(c)] = static_cast<char>('A' + best.key[static_cast<size_t>(c)]);

  // Doubted as a spaced text's letters are, over the words of the best
  // split: each different one once, the cipher letters broken where it
  // breaks them, so the sentence names words and not groups.
  std::string split_text;
  std::vector<CipherWord> split;
  for (size_t i = 0, from = 0; i < best_split.ends.size(); from = best_split.ends[i++]) {
    std::string word;
    uint32_t mask = 0;
    for (size_t k = from; k < best_split.ends[i]; ++k) {
      word += static_cast<char>('A' + letters[k]);
      mask |= 1u << letters[k];
    }
    split_text.append(word) += ' ';
    if (std::none_of(split.begin(), split.end(), [&](const CipherWord& w) { return w.letters == word; }))
      split.push_back({word, 1, mask, {}, {}, {}, {}, 0});
  }
  std::vector<Key> rivals;
  for (const Found& f : kept) rivals.push_back(f.key);
  solution.doubts = judge_doubts({split_text, best.key, [&](const Key& key) { return judged(key).score; }, rivals,
                                  &split, climbed.present, solution.verdict.reads_as_english, 0});
  return solution;
}
