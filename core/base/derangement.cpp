#include "core/base/derangement.hpp"

#include <vector>

int draw_derangement(RandomGenerator& rng, std::span<int16_t> map) {
  const int16_t n = static_cast<int16_t>(map.size() - 1);
  std::vector<bool> taken(map.size());  // the values given out in this pass
  for (int passes = 1;; ++passes) {
    std::fill(taken.begin(), taken.end(), false);
    int16_t first;
    do first = rng.random_between(static_cast<int16_t>(n - 1));
    while (first < 1);
    map[1] = static_cast<int16_t>(first + 1);
    taken[static_cast<size_t>(first + 1)] = true;
    for (int16_t k = 2; k < n; ++k) {
      int16_t v;
      do v = rng.random_between(n);
      while (v < 1 || v > n || v == k || taken[static_cast<size_t>(v)]);
      taken[static_cast<size_t>(v)] = true;
      map[static_cast<size_t>(k)] = v;
    }
    if (!taken[static_cast<size_t>(n)]) continue;  // n would be left to stand for itself
    int16_t last = 1;
    while (taken[static_cast<size_t>(last)]) ++last;
    map[static_cast<size_t>(n)] = last;
    return passes;
  }
}
