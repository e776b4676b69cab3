#pragma once
// The climb over full keys: the text's score word by word and pair by pair,
// swaps of two cipher letters' plain letters tried and taken while they
// raise it; and a partial key completed to start from.
#include <cstdint>
#include <vector>

#include "core/word/cipher_words.hpp"
#include "core/word/english_model.hpp"
#include "core/word/word_score.hpp"

constexpr double kPairWeight = 1.0;  // of a word pair's log ratio in the score

// The whole text's score under full keys, word by word, and the climb over
// swaps of two letters' plain letters.
class KeyClimb {
 public:
  KeyClimb(const EnglishModel& model, const CipherWords& text) : model_(model), words_(text.words), pairs_(text.pairs) {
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

  // Starts from key: its score.
  double begin(const Key& key) {
    key_ = key;
    score_ = 0;
    for (size_t i = 0; i < words_.size(); ++i) {
      now_[i] = decoded(i);
      score_ += words_[i].count * now_[i].score;
    }
    for (size_t p = 0; p < pairs_.size(); ++p) score_ += pair(p, now_[pairs_[p].first], now_[pairs_[p].second]);
    return score_;
  }

  // The score were the plain letters of cipher letters a and b swapped.
  double swapped(int a, int b) {
    ++stamp_;
    touched_.clear();
    touched_pairs_.clear();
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
    work_ += touched_.size() + touched_pairs_.size();
    for (size_t i : touched_) {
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

  // Makes the swap last tried.
  void take() {
    swap_letters(tried_a_, tried_b_);
    for (size_t i : touched_) now_[i] = tried_[i];
    score_ = tried_score_;
  }

  const Key& key() const { return key_; }
  uint64_t work() const { return work_; }  // words and pairs scored so far

  // The words (each time it stands) the last swap tried changed.
  double touched_words() const {
    double sum = 0;
    for (size_t i : touched_) sum += words_[i].count;
    return sum;
  }

  // Every swap that raises the score, until none does: the score.
  double climb() {
    for (bool better = true; better;) {
      better = false;
      for (int a = 0; a < 26; ++a)
        for (int b = a + 1; b < 26; ++b) {
          if (!present(a) && !present(b)) continue;
          if (swapped(a, b) > score_ + 1e-9) {
            take();
            better = true;
          }
        }
    }
    return score_;
  }

  bool present(int c) const { return present_ & (1u << c); }

 private:
  Scored decoded(size_t i) const {
    const CipherWord& w = words_[i];
    std::string plain = w.letters;
    for (char& c : plain) c = static_cast<char>('A' + key_[static_cast<size_t>(c - 'A')]);
    return word_score(model_, plain, w.ending);
  }

  double pair(size_t p, const Scored& a, const Scored& b) const {
    if (a.listed < 0 || b.listed < 0) return 0;
    return kPairWeight * pairs_[p].count * model_.pair_log_ratio(a.listed, b.listed);
  }

  void swap_letters(int a, int b) { std::swap(key_[static_cast<size_t>(a)], key_[static_cast<size_t>(b)]); }

  const EnglishModel& model_;
  const std::vector<CipherWord>& words_;
  const std::vector<WordPair>& pairs_;
  Key key_{};                                // the key climbed
  double score_ = 0;                         // its score
  std::vector<Scored> now_;                  // each word under it
  std::vector<Scored> tried_;                // a touched word under the swap last tried
  int tried_a_ = 0, tried_b_ = 0;            // that swap's letters
  double tried_score_ = 0;                   // and the score it gives
  uint64_t work_ = 0;                        // see work()
  std::vector<size_t> with_letter_[26];      // the words each cipher letter stands in
  std::vector<std::vector<size_t>> pairs_of_;  // the pairs each word stands in
  uint32_t present_ = 0;                     // the cipher letters the words hold
  std::vector<uint32_t> mark_;               // a word touched in the current swap
  std::vector<uint32_t> pair_mark_;          // a pair touched in it
  uint32_t stamp_ = 0;                       // the current swap's mark
  std::vector<size_t> touched_;              // the words it touches
  std::vector<size_t> touched_pairs_;        // the pairs it touches
};

// The letters a search left open (-1) get the plain letters left, the more
// frequent cipher letter the more frequent English letter.
Key complete_key(Key key, const std::vector<CipherWord>& words);
