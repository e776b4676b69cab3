/*
 * Climbs a full key for a text without word breaks by its sum of quadgram scores. The constructor
 * lists the windows of four each letter stands in; start_at scores them all, and climb then
 * rescores only those a swap touches. start_at must run before climb, which adds its gains to that
 * score.
 */
#include "core/solver/letter_climb.hpp"

#include <utility>

LetterClimb::LetterClimb(const LetterModel& model, std::vector<uint8_t> letters)
    : model_(model), letters_(std::move(letters)) {
  for (size_t at = 0; at + 4 <= letters_.size(); ++at)
    for (size_t k = 0; k < 4; ++k) {
      std::vector<uint32_t>& starts = starts_[letters_[at + k]];
      // In 0 1 0 2 the letter 0 meets window 0 twice; starts only rise, so a look at the last one
      // is enough to enter it once.
      if (starts.empty() || starts.back() != at) starts.push_back(static_cast<uint32_t>(at));
    }
  mark_.assign(letters_.size(), 0);
}

double LetterClimb::window(size_t at) const {
  auto plain = [&](size_t i) { return static_cast<size_t>(key_[letters_[i]]); };
  return model_.at(plain(at), plain(at + 1), plain(at + 2), plain(at + 3));
}

double LetterClimb::start_at(const Key& key) {
  key_ = key;
  score_ = 0;
  for (size_t at = 0; at + 4 <= letters_.size(); ++at) score_ += window(at);
  work_ += letters_.size();
  return score_;
}

double LetterClimb::climb(uint64_t limit) {
  std::vector<uint32_t> touched;
  for (bool better = true; better && work_ < limit;) {
    better = false;
    for (int a = 0; a < 26; ++a)
      for (int b = a + 1; b < 26; ++b) {
        if (!present(a) && !present(b)) continue;
        // The quadgrams either letter stands in, each once.
        ++stamp_;
        touched.clear();
        for (int c : {a, b})
          for (uint32_t at : starts_[c])
            if (mark_[at] != stamp_) {
              mark_[at] = stamp_;
              touched.push_back(at);
            }
        double before = 0, after = 0;
        for (uint32_t at : touched) before += window(at);
        // window reads key_, so the swap is made in place between the two sums and undone below
        // unless it gains.
        std::swap(key_[static_cast<size_t>(a)], key_[static_cast<size_t>(b)]);
        for (uint32_t at : touched) after += window(at);
        work_ += 2 * touched.size();
        if (after > before + 1e-9) {
          score_ += after - before;
          better = true;
        } else {
          std::swap(key_[static_cast<size_t>(a)], key_[static_cast<size_t>(b)]);
        }
      }
  }
  return score_;
}
