#include "core/solver/solver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/base/random.hpp"
#include "core/english/english_model.hpp"
#include "core/solver/cipher_words.hpp"
#include "core/solver/key_climb.hpp"
#include "core/solver/letter_solve.hpp"
#include "core/solver/word_search.hpp"

namespace {

constexpr int kKicks = 60;  // perturbations the climb tries from its best key
// Letters scored, after which a long text is kicked no more, and after
// which no climb goes on: the work grows no faster than the text.
constexpr uint64_t kKickWork = 12000000;
constexpr uint64_t kClimbWork = 40000000;
constexpr int16_t kKickSeed = 2026;  // the kicks' draws: the same text always gets the same answer

// The doubts of key, each different word and pair of the text counted once:
// a word repeated tells no more of the key than it told the first time (a
// text of one word again and again reads no surer than the word alone).
LetterDoubts doubts_at(std::string_view text, const CipherWords& text_words, const Key& key, uint32_t given,
                       const std::vector<Key>& rivals, bool reads_as_english) {
  CipherWords once;
  once.present = text_words.present;
  for (const CipherWord& w : text_words.words) {
    once.words.emplace_back();
    CipherWord& o = once.words.back();
    o.letters = w.letters;
    o.mask = w.mask;
    o.count = 1;
  }
  for (WordPair p : text_words.pairs) once.pairs.push_back({p.first, p.second, 1});
  KeyClimb climb(english_model(), once);
  return judge_doubts({text, key, [&](const Key& k) { return climb.start_at(k); }, rivals, &once.words, once.present,
                       reads_as_english, given});
}

// A letter, 0 to 25, from the program's generator (its rare value below 1 taken as 1).
size_t any_letter(RandomGenerator& rng) { return static_cast<size_t>(std::max<int>(rng.random_between(26), 1) - 1); }

}  // namespace

Solution solve_cryptogram(std::string_view text) {
  if (without_word_breaks(text)) return solve_letters(text);
  Solution solution;
  solution.plain.fill('.');
  const EnglishModel& model = english_model();
  CipherWords text_words = cipher_words(text);
  std::vector<CipherWord>& words = text_words.words;
  uint32_t present = text_words.present;
  solution.letters = text_words.letters;
  if (words.empty()) return solution;
  find_candidates(model, words);

  std::vector<Leaf> leaves = search_keys(words);
  KeyClimb climb(model, text_words);

  struct Found {
    double score;
    Key key;
  };
  std::vector<Found> found;
  for (const Leaf& leaf : leaves) {
    Key key = complete_key(leaf.key, words);
    climb.start_at(key);
    found.push_back({climb.climb(kClimbWork), climb.key()});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.score > b.score; });

  // Kicks from the best: a few random swaps, then the climb again.
  RandomGenerator rng;
  rng.seed_random(kKickSeed);
  Found best = found.front();
  for (int kick = 0; kick < kKicks && climb.work() < kKickWork; ++kick) {
    Key key = best.key;
    int swaps = 1 + std::max<int>(rng.random_between(3), 1);  // two to four
    for (int s = 0; s < swaps; ++s) std::swap(key[any_letter(rng)], key[any_letter(rng)]);
    climb.start_at(key);
    double score = climb.climb(kClimbWork);
    found.push_back({score, climb.key()});
    if (score > best.score + 1e-9) best = {score, climb.key()};
  }

  // Against every different decoding found, and every one a swap away from
  // the best: the least margin.
  double margin = std::numeric_limits<double>::infinity();
  auto against = [&](double score, double changed) {
    if (changed > 0) margin = std::min(margin, (best.score - score) / (model.spread * std::sqrt(changed)));
  };
  for (const Found& f : found) against(f.score, changed_words(words, f.key, best.key));
  climb.start_at(best.key);
  for (int a = 0; a < 26; ++a)
    for (int b = a + 1; b < 26; ++b)
      if (climb.present(a) || climb.present(b)) {
        double score = climb.swapped(a, b);
        against(score, climb.touched_words());
      }

  // However far ahead, it must read as English: a long run of random
  // letters, one word or a few, puts a key ahead by many word spreads.
  double scored_words = 0, scored_letters = 0;
  for (const CipherWord& w : words) {
    scored_words += w.count;
    scored_letters += w.count * static_cast<double>(w.letters.size());
  }
  solution.verdict.reads_as_english =
      model.reads_as_english(best.score, scored_words, static_cast<double>(words.size()), scored_letters);

  solution.score = best.score;
  solution.verdict.margin = std::isfinite(margin) ? std::max(0.0, margin) : 0;
  for (int c = 0; c < 26; ++c)
    if (present & (1u << c))
      solution.plain[static_cast<size_t>(c)] = static_cast<char>('A' + best.key[static_cast<size_t>(c)]);
  std::vector<Key> rivals;
  for (const Found& f : found) rivals.push_back(f.key);
  solution.doubts = doubts_at(text, text_words, best.key, 0, rivals, solution.verdict.reads_as_english);
  return solution;
}

LetterDoubts judge_key(std::string_view text, const Key& key, uint32_t given, const std::vector<Key>& rivals,
                       bool reads_as_english) {
  return doubts_at(text, cipher_words(text), key, given, rivals, reads_as_english);
}
