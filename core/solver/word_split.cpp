#include "core/solver/word_split.hpp"

#include <algorithm>
#include <limits>

#include "core/english/word_score.hpp"

namespace {

constexpr size_t kLongestWord = 18;  // letters of the longest word a split takes

}  // namespace

// Over every start the best split before it reaches, one word from there
// to each end: its letters' score grown a letter at a time, and looked up
// while some listed word may begin so.
WordSplit split_words(const EnglishModel& model, std::string_view letters) {
  const size_t n = letters.size();
  std::vector<double> best(n + 1, -std::numeric_limits<double>::infinity());
  std::vector<uint32_t> start(n + 1, 0);
  best[0] = 0;
  for (size_t from = 0; from < n; ++from) {
    uint64_t hash = EnglishModel::kHashStart;
    bool may_be_listed = true;
    size_t a = 0, b = 0;  // the two symbols before: the word's frame at first
    double sum = 0;
    for (size_t to = from + 1; to <= std::min(n, from + kLongestWord); ++to) {
      const char c = letters[to - 1];
      const size_t next = static_cast<size_t>(c - 'A' + 1);
      sum += model.trigram_at(a, b, next);
      a = b;
      b = next;
      const double letters_log_p = sum + model.trigram_at(a, b, 0);
      double score = scored_as_letters(letters_log_p);
      if (may_be_listed) {
        hash = EnglishModel::extend_hash(hash, c);
        may_be_listed = model.may_begin_word(hash);
        if (int listed = may_be_listed ? model.listed(letters.substr(from, to - from)) : -1; listed >= 0)
          score = scored_as_listed(model, listed, letters_log_p);
      }
      if (best[from] + score > best[to]) {
        best[to] = best[from] + score;
        start[to] = static_cast<uint32_t>(from);
      }
    }
  }
  WordSplit split;
  split.score = best[n];
  for (size_t at = n; at > 0; at = start[at]) split.ends.push_back(static_cast<uint32_t>(at));
  std::reverse(split.ends.begin(), split.ends.end());
  return split;
}
