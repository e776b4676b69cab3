#include "core/solver/word_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

constexpr size_t kSearchedWords = 60;      // the words the search assigns, the rest left to the climb
constexpr size_t kLeaves = 8;              // the best keys it hands on
constexpr size_t kWidth = 1500;            // partial keys it keeps at each word
constexpr size_t kGathered = 16 * kWidth;  // partial keys gathered before the worst are dropped

// Most constrained first: each next word is the one whose letters the words
// before it fix most, for the fewest candidates.
std::vector<size_t> search_order(const std::vector<CipherWord>& words) {
  std::vector<size_t> order, left;
  for (size_t i = 0; i < words.size(); ++i) left.push_back(i);
  uint32_t covered = 0;
  while (!left.empty() && order.size() < kSearchedWords) {
    size_t best = 0;
    double best_cost = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < left.size(); ++k) {
      const CipherWord& w = words[left[k]];
      int fixed = __builtin_popcount(w.mask & covered);
      int open = __builtin_popcount(w.mask & ~covered);
      // A word with no candidate constrains nothing: it goes last.
      double cost = w.candidates.empty()
                        ? 1e9 - open
                        : std::log(static_cast<double>(w.candidates.size()) + 1) - 2.5 * fixed - 0.1 * open;
      if (cost < best_cost) {
        best_cost = cost;
        best = k;
      }
    }
    order.push_back(left[best]);
    covered |= words[left[best]].mask;
    left.erase(left.begin() + static_cast<long>(best));
  }
  return order;
}

// Which of a word's candidates put a given plain letter at each place where
// one of its letters first stands: the candidates an assignment leaves are
// the intersection over its letters already fixed.
struct CandidateIndex {
  size_t blocks = 0;           // 64-bit words of one set
  std::vector<uint64_t> sets;  // [first][plain letter][block]
  std::vector<uint64_t> all;   // every candidate

  explicit CandidateIndex(const CipherWord& w) : blocks((w.candidates.size() + 63) / 64) {
    sets.assign(w.firsts.size() * 26 * blocks, 0);
    all.assign(blocks, 0);
    for (size_t k = 0; k < w.candidates.size(); ++k) {
      all[k / 64] |= 1ull << (k % 64);
      for (size_t f = 0; f < w.firsts.size(); ++f) {
        size_t p = static_cast<size_t>(w.candidates[k]->letters[w.firsts[f]] - 'A');
        sets[(f * 26 + p) * blocks + k / 64] |= 1ull << (k % 64);
      }
    }
  }
  const uint64_t* set(size_t first, int plain) const {
    return sets.data() + (first * 26 + static_cast<size_t>(plain)) * blocks;  // none for a word without candidates
  }
};

// The words in the order given, keeping at each step the kWidth best
// assignments so far: each assignment goes on with every candidate of the
// next word that agrees with it, and with the word left open as one the list
// lacks.
class Search {
 public:
  Search(const std::vector<CipherWord>& words, std::vector<size_t> order) : words_(words), order_(std::move(order)) {}

  std::vector<Leaf> run() {
    struct State {
      double score;
      Key key;
      uint32_t used;  // plain letters the key uses
    };
    std::vector<State> beam(1), next;
    beam[0].score = 0;
    beam[0].key.fill(-1);
    beam[0].used = 0;
    std::vector<uint64_t> live;
    for (size_t index : order_) {
      const CipherWord& w = words_[index];
      CandidateIndex candidates(w);
      next.clear();
      for (const State& state : beam) {
        // What the best kWidth so far outrank can never come back: dropped
        // early, the same are kept and memory stays bounded.
        if (next.size() >= kGathered) keep_best(next, kWidth);
        next.push_back({state.score + w.unknown, state.key, state.used});
        live = candidates.all;
        for (size_t f = 0; f < w.firsts.size(); ++f) {
          int8_t p = state.key[static_cast<size_t>(w.letters[w.firsts[f]] - 'A')];
          if (p < 0) continue;
          const uint64_t* set = candidates.set(f, p);
          for (size_t b = 0; b < candidates.blocks; ++b) live[b] &= set[b];
        }
        for (size_t b = 0; b < candidates.blocks; ++b)
          for (uint64_t bits = live[b]; bits; bits &= bits - 1) {
            size_t k = b * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            const std::string& plain = w.candidates[k]->letters;
            State child{state.score + w.candidate_score[k], state.key, state.used};
            bool fits = true;
            for (uint32_t at : w.firsts) {
              size_t c = static_cast<size_t>(w.letters[at] - 'A');
              if (child.key[c] >= 0) continue;
              int p = plain[at] - 'A';
              if (child.used & (1u << p)) {
                fits = false;
                break;
              }
              child.key[c] = static_cast<int8_t>(p);
              child.used |= 1u << p;
            }
            if (fits) next.push_back(child);
          }
      }
      keep_best(next, kWidth);
      beam.swap(next);
    }
    std::vector<Leaf> leaves;
    for (size_t i = 0; i < beam.size() && leaves.size() < kLeaves; ++i) leaves.push_back({beam[i].score, beam[i].key});
    return leaves;
  }

 private:
  // The best `most` states, best first, each key once.
  template <class State>
  static void keep_best(std::vector<State>& states, size_t most) {
    auto better = [](const State& a, const State& b) { return a.score > b.score; };
    size_t room = std::min(states.size(), 2 * most);
    std::nth_element(states.begin(), states.begin() + static_cast<long>(room) - 1, states.end(), better);
    states.resize(room);
    std::sort(states.begin(), states.end(), better);
    std::vector<State> kept;
    std::unordered_map<std::string, bool> seen;
    for (State& s : states) {
      if (kept.size() == most) break;
      std::string key(reinterpret_cast<const char*>(s.key.data()), s.key.size());
      if (!seen.emplace(std::move(key), true).second) continue;
      kept.push_back(s);
    }
    states.swap(kept);
  }

  const std::vector<CipherWord>& words_;
  std::vector<size_t> order_;  // the words to assign, in turn
};

}  // namespace

std::vector<Leaf> search_keys(const std::vector<CipherWord>& words) { return Search(words, search_order(words)).run(); }
