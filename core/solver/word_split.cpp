#include "core/solver/word_split.hpp"

#include <algorithm>
#include <limits>

#include "core/english/word_score.hpp"

namespace {

constexpr size_t kLongestWord = 18;  // letters of the longest word a split takes

}  // namespace

// Over every end, the best split of the letters before it: the best split
// before some start and one word from there.
WordSplit split_words(const EnglishModel& model, std::string_view letters) {
  const size_t n = letters.size();
  std::vector<double> best(n + 1, -std::numeric_limits<double>::infinity());
  std::vector<uint32_t> start(n + 1, 0);
  best[0] = 0;
  for (size_t from = 0; from < n; ++from)
    for (size_t to = from + 1; to <= std::min(n, from + kLongestWord); ++to) {
      double score = best[from] + word_score(model, letters.substr(from, to - from)).score;
      if (score > best[to]) {
        best[to] = score;
        start[to] = static_cast<uint32_t>(from);
      }
    }
  WordSplit split;
  split.score = best[n];
  for (size_t at = n; at > 0; at = start[at]) split.ends.push_back(static_cast<uint32_t>(at));
  std::reverse(split.ends.begin(), split.ends.end());
  return split;
}
