#pragma once
// The climb over full keys for a text without word breaks: its letters,
// four at a time, scored under the quadgrams, and swaps of two cipher
// letters' plain letters tried and taken while they raise the score.
#include <cstdint>
#include <vector>

#include "core/english/letter_model.hpp"
#include "core/solver/cipher_words.hpp"

class LetterClimb {
 public:
  // letters: the text's cipher letters in order, 0 to 25.
  LetterClimb(const LetterModel& model, std::vector<uint8_t> letters);

  // Starts the climb at key (full), and gives its score.
  double start_at(const Key& key);
  // Every swap that raises the score, until none does or `work` exceeds
  // limit: the score.
  double climb(uint64_t limit);

  const Key& key() const { return key_; }
  uint64_t work() const { return work_; }  // quadgrams scored so far
  bool present(int c) const { return !starts_[c].empty(); }

 private:
  double window(size_t at) const;

  const LetterModel& model_;
  std::vector<uint8_t> letters_;      // the text's cipher letters
  Key key_{};                         // the key climbed
  double score_ = 0;                  // its score
  uint64_t work_ = 0;                 // see work()
  std::vector<uint32_t> starts_[26];  // the quadgrams each cipher letter stands in, by start
  std::vector<uint32_t> mark_;        // a quadgram counted in the current swap
  uint32_t stamp_ = 0;                // the current swap's mark
};
