#pragma once
// The climb over full keys: the text's score word by word and pair by pair,
// swaps of two cipher letters' plain letters tried and taken while they
// raise it; and a partial key completed to start from.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/english/english_model.hpp"
#include "core/english/word_score.hpp"
#include "core/solver/cipher_words.hpp"

// The whole text's score under full keys, word by word, and the climb over
// swaps of two letters' plain letters.
class KeyClimb {
 public:
  KeyClimb(const EnglishModel& model, const CipherWords& text);

  // Starts the climb at key, and gives its score.
  double start_at(const Key& key);

  // The score were the plain letters of cipher letters a and b swapped.
  double swapped(int a, int b);

  // Keeps the swap last tried.
  void keep_swap();

  const Key& key() const { return key_; }
  uint64_t work() const { return work_; }  // letters and pairs scored so far

  // The words (each time it stands) the last swap tried changed.
  double touched_words() const;

  // Takes every swap that raises the score until none does or work() passes
  // limit; returns the score.
  double climb(uint64_t limit = UINT64_MAX);

  bool present(int c) const { return present_ & (1u << c); }

 private:
  Scored decoded(size_t i) const;

  double pair(size_t p, const Scored& a, const Scored& b) const;

  void swap_letters(int a, int b) { std::swap(key_[static_cast<size_t>(a)], key_[static_cast<size_t>(b)]); }

  const EnglishModel& model_;
  const std::vector<CipherWord>& words_;
  const std::vector<WordPair>& pairs_;
  Key key_{};                                  // the key climbed
  double score_ = 0;                           // its score
  std::vector<Scored> now_;                    // each word under it
  std::vector<Scored> tried_;                  // a touched word under the swap last tried
  int tried_a_ = 0, tried_b_ = 0;              // that swap's letters
  double tried_score_ = 0;                     // and the score it gives
  uint64_t work_ = 0;                          // see work()
  std::vector<size_t> with_letter_[26];        // the words each cipher letter stands in
  std::vector<std::vector<size_t>> pairs_of_;  // the pairs each word stands in
  uint32_t present_ = 0;                       // the cipher letters the words hold
  std::vector<uint32_t> mark_;                 // a word touched in the current swap
  std::vector<uint32_t> pair_mark_;            // a pair touched in it
  uint32_t stamp_ = 0;                         // the current swap's mark
  std::vector<size_t> touched_;                // the words it touches
  std::vector<size_t> touched_pairs_;          // the pairs it touches
};

// The letters a search left open (-1) get the plain letters left, the more
// frequent cipher letter the more frequent English letter.
Key complete_key(Key key, const std::vector<CipherWord>& words);
