#include "core/word/solver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/word/cipher_text.hpp"
#include "core/word/english_model.hpp"

namespace {

constexpr double kInList = 0.97;          // the share of a text's words the list holds
constexpr double kUnknownLetter = -2.6;   // a letter of a word the list lacks, guessed before its letters are known (nats)
constexpr size_t kMostWords = 400;        // distinct cipher words scored; the most frequent are kept
constexpr size_t kScoredLetters = 100000; // the text's first letters whose words are scored; the rest only map
constexpr size_t kSearchedWords = 60;     // of them, the words the search assigns
constexpr size_t kMostCandidates = 4000;  // a word's candidates, most likely first
constexpr size_t kLeaves = 8;             // the best assignments the search keeps
constexpr size_t kWidth = 1500;           // assignments the search keeps at each word
constexpr int kKicks = 60;                // perturbations the climb tries from its best key
constexpr uint64_t kKickWork = 2000000;   // words scored, after which a long text is kicked no more
constexpr double kPairWeight = 1.0;       // of a word pair's log ratio in the score

// The contraction endings, which the word list counts as words of their own
// ("don't" as "don" and "t"): only they follow an apostrophe within a word,
// and none stands alone.
constexpr std::string_view kEndings[] = {"S", "T", "D", "M", "LL", "RE", "VE"};

bool is_ending(std::string_view word) {
  return std::find(std::begin(kEndings), std::end(kEndings), word) != std::end(kEndings);
}

double log_add(double a, double b) {
  double high = std::max(a, b);
  return high + std::log1p(std::exp(std::min(a, b) - high));
}

struct Scored {
  double score;  // the word's log-likelihood
  int listed;    // the listed word it is, or -1
};

// A word's log-likelihood: the list's word or, for any word, its letters.
Scored word_score(const EnglishModel& model, const std::string& word, bool ending) {
  double letters = std::log(1 - kInList) + model.letters_log_p(word);
  if (ending != is_ending(word)) return {letters, -1};
  auto it = model.index_of.find(word);
  if (it == model.index_of.end()) return {letters, -1};
  const EnglishWord& listed = model.words[static_cast<size_t>(it->second)];
  return {log_add(std::log(kInList) + listed.log_p, letters), it->second};
}

// A run of letters the text holds, with how often it stands there.
struct CipherWord {
  std::string letters;              // capitals
  bool ending = false;              // right after an apostrophe within a word
  double count = 0;                 // times it stands in the text
  uint32_t mask = 0;                // its cipher letters
  std::vector<uint8_t> firsts;      // where each of its letters first stands
  std::vector<const EnglishWord*> candidates;  // list words of its pattern, best first
  std::vector<double> candidate_score;          // count times each one's word_score
  double unknown = 0;               // count times the guessed score of a word the list lacks
};

// A's apostrophe, ASCII or U+2019, right before at, with a letter before it.
bool after_apostrophe(std::string_view text, size_t at) {
  if (at >= 2 && text[at - 1] == '\'') return cipher_letter(text[at - 2]) >= 0;
  if (at >= 4 && text.substr(at - 3, 3) == "\xE2\x80\x99") return cipher_letter(text[at - 4]) >= 0;
  return false;
}

// Two words side by side in the text, and how often.
struct WordPair {
  size_t first, second;  // into the words
  double count;
};

// A sentence's end between two words parts them.
bool parts_words(std::string_view between) { return between.find_first_of(".?!;:") != std::string_view::npos; }

struct CipherWords {
  std::vector<CipherWord> words;  // the most frequent first, at most kMostWords
  std::vector<WordPair> pairs;    // of those words
  size_t letters = 0;             // in the whole text
  uint32_t present = 0;           // every cipher letter of the text
};

CipherWords cipher_words(std::string_view text) {
  CipherWords found;
  using Token = std::pair<std::string, bool>;  // the letters, and whether it is an ending
  std::map<Token, double> counts;
  std::vector<std::pair<const Token*, bool>> tokens;  // in order, and whether a sentence's end came before
  size_t after = 0;  // the end of the last token
  for (size_t i = 0; i < text.size();) {
    if (cipher_letter(text[i]) < 0) {
      ++i;
      continue;
    }
    size_t start = i;
    std::string word;
    for (; i < text.size() && cipher_letter(text[i]) >= 0; ++i) word += static_cast<char>('A' + cipher_letter(text[i]));
    found.letters += word.size();
    for (char c : word) found.present |= 1u << (c - 'A');
    if (found.letters > kScoredLetters) continue;
    auto it = counts.try_emplace({word, after_apostrophe(text, start)}, 0).first;
    it->second += 1;
    tokens.push_back({&it->first, parts_words(text.substr(after, start - after))});
    after = i;
  }
  std::vector<CipherWord>& words = found.words;
  for (auto& [key, count] : counts) {
    CipherWord w;
    w.letters = key.first;
    w.ending = key.second;
    w.count = count;
    for (size_t i = 0; i < w.letters.size(); ++i) {
      uint32_t bit = 1u << (w.letters[i] - 'A');
      if (!(w.mask & bit)) w.firsts.push_back(static_cast<uint8_t>(i));
      w.mask |= bit;
    }
    words.push_back(std::move(w));
  }
  std::stable_sort(words.begin(), words.end(), [](const CipherWord& a, const CipherWord& b) {
    return a.count * static_cast<double>(a.letters.size()) > b.count * static_cast<double>(b.letters.size());
  });
  if (words.size() > kMostWords) words.resize(kMostWords);

  std::map<Token, size_t> place;
  for (size_t i = 0; i < words.size(); ++i) place[{words[i].letters, words[i].ending}] = i;
  std::map<std::pair<size_t, size_t>, double> pairs;
  for (size_t t = 1; t < tokens.size(); ++t) {
    if (tokens[t].second) continue;
    auto a = place.find(*tokens[t - 1].first), b = place.find(*tokens[t].first);
    if (a != place.end() && b != place.end()) pairs[{a->second, b->second}] += 1;
  }
  for (auto& [key, count] : pairs) found.pairs.push_back({key.first, key.second, count});
  return found;
}

// Which letters of a word repeat where: ABCA for THAT.
std::string pattern_of(std::string_view word) {
  std::string pattern;
  char seen[26] = {};
  char next = 'A';
  for (char c : word) {
    char& mark = seen[c - 'A'];
    if (!mark) mark = next++;
    pattern += mark;
  }
  return pattern;
}

void find_candidates(const EnglishModel& model, std::vector<CipherWord>& words) {
  std::unordered_map<std::string, std::vector<CipherWord*>> by_pattern;
  for (CipherWord& w : words) by_pattern[pattern_of(w.letters)].push_back(&w);
  for (const EnglishWord& e : model.words) {
    auto it = by_pattern.find(pattern_of(e.letters));
    if (it == by_pattern.end()) continue;
    for (CipherWord* w : it->second)
      if (w->ending == is_ending(e.letters) && w->candidates.size() < kMostCandidates) w->candidates.push_back(&e);
  }
  for (CipherWord& w : words) {
    std::vector<std::pair<double, const EnglishWord*>> scored;
    for (const EnglishWord* e : w.candidates) scored.push_back({w.count * word_score(model, e->letters, w.ending).score, e});
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first > b.first; });
    w.candidates.clear();
    for (auto& [score, e] : scored) {
      w.candidates.push_back(e);
      w.candidate_score.push_back(score);
    }
    double size = static_cast<double>(w.letters.size());
    w.unknown = w.count * (std::log(1 - kInList) + kUnknownLetter * (size + 1));
  }
}

using Key = std::array<int8_t, 26>;  // cipher letter to plain letter, -1 where none yet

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
      double cost = w.candidates.empty() ? 1e9 - open
                                         : std::log(static_cast<double>(w.candidates.size()) + 1) -
                                               2.5 * fixed - 0.1 * open;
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

struct Leaf {
  double score;  // the search's score of its assigned words and guessed others
  Key key;
};

// Which of a word's candidates put a given plain letter at each place where
// one of its letters first stands: the candidates an assignment leaves are
// the intersection over its letters already fixed.
struct CandidateIndex {
  size_t blocks = 0;                       // 64-bit words of one set
  std::vector<uint64_t> sets;              // [first][plain letter][block]
  std::vector<uint64_t> all;               // every candidate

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
    return &sets[(first * 26 + static_cast<size_t>(plain)) * blocks];
  }
};

// The words in the order given, keeping at each step the kWidth best
// assignments so far: each assignment goes on with every candidate of the
// next word that agrees with it, and with the word left open as one the list
// lacks.
class Search {
 public:
  Search(const std::vector<CipherWord>& words, std::vector<size_t> order)
      : words_(words), order_(std::move(order)) {}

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
            for (uint8_t at : w.firsts) {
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

// The whole text's score under full keys, word by word, and the climb over
// swaps of two letters' plain letters.
class Climb {
 public:
  Climb(const EnglishModel& model, const CipherWords& text) : model_(model), words_(text.words), pairs_(text.pairs) {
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

// The letters a search leaves open get the plain letters left, the more
// frequent cipher letter the more frequent English letter.
Key complete(Key key, const std::vector<CipherWord>& words) {
  static constexpr char kByFrequency[] = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
  double often[26] = {};
  for (const CipherWord& w : words)
    for (char c : w.letters) often[c - 'A'] += w.count;
  uint32_t used = 0;
  for (int8_t p : key)
    if (p >= 0) used |= 1u << p;
  std::vector<int> open;
  for (int c = 0; c < 26; ++c)
    if (key[static_cast<size_t>(c)] < 0) open.push_back(c);
  std::stable_sort(open.begin(), open.end(), [&](int a, int b) { return often[a] > often[b]; });
  const char* next = kByFrequency;
  for (int c : open) {
    while (used & (1u << (*next - 'A'))) ++next;
    key[static_cast<size_t>(c)] = static_cast<int8_t>(*next - 'A');
    used |= 1u << (*next - 'A');
  }
  return key;
}

// A small fixed generator: the same text always gets the same answer.
struct Steps {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  int below(int n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>(state % static_cast<uint64_t>(n));
  }
};

// The words of the text (each time it stands) that two keys decode differently.
double changed_words(const std::vector<CipherWord>& words, const Key& a, const Key& b) {
  double changed = 0;
  for (const CipherWord& w : words)
    for (char c : w.letters)
      if (a[static_cast<size_t>(c - 'A')] != b[static_cast<size_t>(c - 'A')]) {
        changed += w.count;
        break;
      }
  return changed;
}

}  // namespace

Solution solve_cryptogram(std::string_view text) {
  Solution solution;
  solution.plain.fill('.');
  const EnglishModel& model = english_model();
  CipherWords text_words = cipher_words(text);
  std::vector<CipherWord>& words = text_words.words;
  uint32_t present = text_words.present;
  solution.letters = text_words.letters;
  if (words.empty()) return solution;
  find_candidates(model, words);

  std::vector<Leaf> leaves = Search(words, search_order(words)).run();
  Climb climb(model, text_words);

  struct Found {
    double score;
    Key key;
  };
  std::vector<Found> found;
  for (const Leaf& leaf : leaves) {
    Key key = complete(leaf.key, words);
    climb.begin(key);
    found.push_back({climb.climb(), climb.key()});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.score > b.score; });

  // Kicks from the best: a few random swaps, then the climb again.
  Steps steps;
  Found best = found.front();
  for (int kick = 0; kick < kKicks && climb.work() < kKickWork; ++kick) {
    Key key = best.key;
    int swaps = 2 + steps.below(3);
    for (int s = 0; s < swaps; ++s) {
      int a = steps.below(26), b = steps.below(26);
      std::swap(key[static_cast<size_t>(a)], key[static_cast<size_t>(b)]);
    }
    climb.begin(key);
    double score = climb.climb();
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
  climb.begin(best.key);
  for (int a = 0; a < 26; ++a)
    for (int b = a + 1; b < 26; ++b)
      if (climb.present(a) || climb.present(b)) {
        double score = climb.swapped(a, b);
        against(score, climb.touched_words());
      }

  solution.score = best.score;
  solution.margin = std::isfinite(margin) ? std::max(0.0, margin) : 0;
  for (int c = 0; c < 26; ++c)
    if (present & (1u << c)) solution.plain[static_cast<size_t>(c)] = static_cast<char>('A' + best.key[static_cast<size_t>(c)]);
  return solution;
}
