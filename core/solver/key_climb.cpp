/*
 * Scores full keys for a text split into words, and climbs by swapping two plain letters at a
 * time. start_at scores every word and pair and keeps each word's result; swapped then reworks
 * only what a swap touches and leaves the key as it was; keep_swap takes over the results swapped
 * left behind. So start_at comes first, and keep_swap right after the swapped it keeps.
 */
#include "core/solver/key_climb.hpp"

#include <algorithm>
#include <string>

namespace {

constexpr double kPairWeight = 1.0;  // of a word pair's log ratio in the score

}  // namespace

// The words and pairs are held by reference, so text and model must outlive the climb.
KeyClimb::KeyClimb(const EnglishModel& model, const CipherWords& text)
    : model_(model), words_(text.words), pairs_(text.pairs) {
  for (size_t i = 0; i < words_.size(); ++i)
    for (int c = 0; c < 26; ++c)
      if (words_[i].mask & (1u << c)) with_letter_[c].push_back(i);
  for (const CipherWord& w : words_) present_ |= w.mask;
  pairs_of_.resize(words_.size());
  for (size_t p = 0; p < pairs_.size(); ++p) {
    pairs_of_[pairs_[p].first].push_back(p);
    if (pairs_[p].second != pairs_[p].first) pairs_of_[pairs_[p].second].push_back(p);
  }
  mark_.assign(words_.size(), 0);
  pair_mark_.assign(pairs_.size(), 0);
  now_.resize(words_.size());
  tried_.resize(words_.size());
}

double KeyClimb::start_at(const Key& key) {
  key_ = key;
  score_ = 0;
  for (size_t i = 0; i < words_.size(); ++i) {
    now_[i] = decoded(i);
    score_ += words_[i].count * now_[i].score;
  }
  for (size_t p = 0; p < pairs_.size(); ++p) score_ += pair(p, now_[pairs_[p].first], now_[pairs_[p].second]);
  return score_;
}

double KeyClimb::swapped(int a, int b) {
  ++stamp_;
  touched_.clear();
  touched_pairs_.clear();
  // A word holding both letters stands in both lists; the stamp lets it in once, or its change
  // would count twice. Raising the stamp voids the old marks without clearing them.
  for (int c : {a, b})
    for (size_t i : with_letter_[c])
      if (mark_[i] != stamp_) {
        mark_[i] = stamp_;
        touched_.push_back(i);
        for (size_t p : pairs_of_[i])
          if (pair_mark_[p] != stamp_) {
            pair_mark_[p] = stamp_;
            touched_pairs_.push_back(p);
          }
      }
  swap_letters(a, b);
  double change = 0;
  work_ += touched_pairs_.size();
  for (size_t i : touched_) {
    work_ += words_[i].letters.size();
    tried_[i] = decoded(i);
    change += words_[i].count * (tried_[i].score - now_[i].score);
  }
  swap_letters(a, b);
  // A touched word's pairs read its tried decoding; an untouched one's, its own.
  auto tried = [&](size_t i) -> const Scored& { return mark_[i] == stamp_ ? tried_[i] : now_[i]; };
  for (size_t p : touched_pairs_) {
    const WordPair& wp = pairs_[p];
    change += pair(p, tried(wp.first), tried(wp.second)) - pair(p, now_[wp.first], now_[wp.second]);
  }
  tried_a_ = a;
  tried_b_ = b;
  tried_score_ = score_ + change;
  return tried_score_;
}

// A second call in a row would swap the key back but leave the score.
void KeyClimb::keep_swap() {
  swap_letters(tried_a_, tried_b_);
  for (size_t i : touched_) now_[i] = tried_[i];
  score_ = tried_score_;
}

double KeyClimb::touched_words() const {
  double sum = 0;
  for (size_t i : touched_) sum += words_[i].count;
  return sum;
}

// The limit is checked only between passes, and work_ runs on across starts, so it counts all
// climbs so far.
double KeyClimb::climb(uint64_t limit) {
  for (bool better = true; better && work_ < limit;) {
    better = false;
    for (int a = 0; a < 26; ++a)
      for (int b = a + 1; b < 26; ++b) {
        if (!present(a) && !present(b)) continue;
        // The small margin keeps rounding from passing for a gain, which could swap equal keys
        // back and forth.
        if (swapped(a, b) > score_ + 1e-9) {
          keep_swap();
          better = true;
        }
      }
  }
  return score_;
}

Scored KeyClimb::decoded(size_t i) const {
  const CipherWord& w = words_[i];
  std::string plain = w.letters;
  for (char& c : plain)
    if (c != '\'') c = static_cast<char>('A' + key_[static_cast<size_t>(c - 'A')]);
  return word_score(model_, plain);
}

double KeyClimb::pair(size_t p, const Scored& a, const Scored& b) const {
  // A word the list lacks has no index to look up, so its pairs add nothing.
  if (a.listed < 0 || b.listed < 0) return 0;
  return kPairWeight * pairs_[p].count * model_.pair_log_ratio(a.listed, b.listed);
}

Key complete_key(Key key, const std::vector<CipherWord>& words) {
  static constexpr char kByFrequency[] = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
  double often[26] = {};
  for (const CipherWord& w : words)
    for (char c : w.letters)
      if (c != '\'') often[c - 'A'] += w.count;
  uint32_t used = 0;
  for (int8_t p : key)
    if (p >= 0) used |= 1u << p;
  std::vector<int> open;
  for (int c = 0; c < 26; ++c)
    if (key[static_cast<size_t>(c)] < 0) open.push_back(c);
  std::stable_sort(open.begin(), open.end(), [&](int a, int b) { return often[a] > often[b]; });
  const char* next = kByFrequency;
  // With E and T taken, the most frequent open letter gets A and the next O. The set letters use
  // at most one plain letter each, so enough are left and next can't run off the end.
  for (int c : open) {
    while (used & (1u << (*next - 'A'))) ++next;
    key[static_cast<size_t>(c)] = static_cast<int8_t>(*next - 'A');
    used |= 1u << (*next - 'A');
  }
  return key;
}
