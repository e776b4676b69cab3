#include "core/english/english_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "core/english/english_tables.hpp"

namespace {

constexpr double kEnglishSpreads = 3;  // word spreads a short English text may fall short by
// English repeats a few words often, but its different words come to at
// least this many times the square root of its words.
constexpr double kVariety = 2;
constexpr double kPairSmoothing = 0.5;  // added to a pair's count and to its count expected apart
// A name's share of prose against its share of film subtitles, where people
// are called by name far more often.
constexpr double kNameShare = 0.3;

// Reads the stream's numbers (english_tables.hpp) one at a time.
class NumberStream {
 public:
  explicit NumberStream(const char* p) : p_(p) {}
  bool more() const { return *p_ != 0; }
  uint64_t next() {
    uint64_t n = 0;
    while (*p_ >= 'A' && *p_ <= 'Z') n = n * 26 + static_cast<uint64_t>(*p_++ - 'A');
    return n * 26 + static_cast<uint64_t>(*p_++ - 'a');
  }

 private:
  const char* p_;
};

void read_pairs(EnglishModel& model) {
  size_t n = model.words.size();
  model.pair_count.assign(n, 0);
  NumberStream counts(kBrownCounts);
  model.pair_total = static_cast<double>(counts.next());
  for (int64_t at = -1; counts.more();) {
    at += static_cast<int64_t>(counts.next());
    model.pair_count[static_cast<size_t>(at)] = static_cast<float>(counts.next());
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    float ca = model.pair_count[static_cast<size_t>(a)], cb = model.pair_count[static_cast<size_t>(b)];
    return ca != cb ? ca > cb
                    : model.words[static_cast<size_t>(a)].letters < model.words[static_cast<size_t>(b)].letters;
  });
  model.frequent.assign(n, false);
  for (size_t i = 0; i < kPairFrequent && i < n; ++i) model.frequent[static_cast<size_t>(order[i])] = true;

  NumberStream pairs(kWordPairs);
  model.pairs.reserve(60000);
  for (uint64_t first = static_cast<uint64_t>(-1); pairs.more();) {
    first += pairs.next();
    uint64_t kept = pairs.next();
    for (uint64_t second = static_cast<uint64_t>(-1); kept-- > 0;) {
      second += pairs.next();
      model.pairs.emplace(first << 32 | second, static_cast<float>(pairs.next()));
    }
  }
}

// The means as the model's own words and trigrams give them, each word as
// often as its probability.
void read_means(EnglishModel& model) {
  double scores = 0, letters = 0;
  std::array<double, kTrigramSymbols> letter_share{};
  for (const EnglishWord& w : model.words) {
    const double p = std::exp(static_cast<double>(w.log_p));
    scores += p * w.log_p;
    letters += p * static_cast<double>(w.letters.size());
    for (char c : w.letters)
      if (c != '\'') letter_share[static_cast<size_t>(c - 'A' + 1)] += p;
  }
  model.english_letter_mean = scores / letters;
  double random = 0;
  for (size_t a = 1; a < kTrigramSymbols; ++a)
    for (size_t b = 1; b < kTrigramSymbols; ++b)
      for (size_t c = 1; c < kTrigramSymbols; ++c)
        random += letter_share[a] * letter_share[b] * letter_share[c] *
                  model.trigram[(a * kTrigramSymbols + b) * kTrigramSymbols + c];
  model.random_letter_mean = random / (letters * letters * letters);
}

EnglishModel read_model() {
  EnglishModel model;
  model.words.reserve(80000);
  const double log_total = std::log(static_cast<double>(kEnglishWordTotal));
  const char* p = kEnglishWords;
  while (*p) {
    char* after = nullptr;
    long quarter_bits = std::strtol(p, &after, 10);
    p = after + 1;  // the blank
    float log_p = static_cast<float>(static_cast<double>(quarter_bits) / 4 * std::log(2.0) - log_total);
    std::string before;
    while (*p && *p != '\n') {
      size_t shared = static_cast<size_t>(*p++ - '0');
      std::string word = before.substr(0, shared);
      const char* first = *p == '\'' ? p + 1 : p;  // its first letter
      bool name = *first >= 'A' && *first <= 'Z';
      for (; (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '\''; ++p)
        word += *p == '\'' ? '\'' : static_cast<char>(*p & ~0x20);
      model.words.push_back({word, log_p + (name ? static_cast<float>(std::log(kNameShare)) : 0.0f)});
      before = std::move(word);
    }
    if (*p == '\n') ++p;
  }
  // Keyed by views of the words' own letters: words is complete, and a
  // move of the model keeps its elements where they are.
  model.index_of.reserve(model.words.size());
  for (size_t i = 0; i < model.words.size(); ++i) model.index_of.emplace(model.words[i].letters, static_cast<int>(i));
  model.prefixes.assign((size_t{1} << EnglishModel::kPrefixBits) / 64, 0);
  for (const EnglishWord& w : model.words) {
    uint64_t hash = EnglishModel::kHashStart;
    for (char c : w.letters) {
      hash = EnglishModel::extend_hash(hash, c);
      const uint64_t bit = hash >> (64 - EnglishModel::kPrefixBits);
      model.prefixes[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
  model.trigram.resize(kTrigramCount);
  NumberStream bits(kTrigramBits);
  for (size_t i = 0; i < kTrigramCount; ++i)
    model.trigram[i] = -static_cast<float>(static_cast<double>(bits.next()) / 10.0 * std::log(2.0));
  model.spread = kWordSpread;
  model.possessive_log_p = std::log(kPossessiveShare);
  read_pairs(model);
  read_means(model);
  return model;
}

}  // namespace

float EnglishModel::letters_log_p(std::string_view word) const {
  size_t a = 0, b = 0;  // the two symbols before: the word's frame at first
  float sum = 0;
  for (char c : word) {
    if (c == '\'') continue;
    size_t next = static_cast<size_t>(c - 'A' + 1);
    sum += trigram[(a * kTrigramSymbols + b) * kTrigramSymbols + next];
    a = b;
    b = next;
  }
  return sum + trigram[(a * kTrigramSymbols + b) * kTrigramSymbols];
}

bool EnglishModel::reads_as_english(double score, double text_words, double distinct, double letters) const {
  const double chance = kEnglishSpreads * spread * std::sqrt(text_words) / letters;
  return distinct >= kVariety * std::sqrt(text_words) &&
         score / letters >= (english_letter_mean + random_letter_mean) / 2 - chance;
}

float EnglishModel::pair_log_ratio(int a, int b) const {
  size_t i = static_cast<size_t>(a), k = static_cast<size_t>(b);
  if (!frequent[i] && !frequent[k]) return 0;
  double apart = static_cast<double>(pair_count[i]) * pair_count[k] / pair_total;
  auto it = pairs.find(static_cast<uint64_t>(a) << 32 | static_cast<uint64_t>(b));
  // A pair not kept stood fewer times than the least kept: at most once, as
  // far as that can be said.
  double together = it != pairs.end() ? it->second : std::min(apart, 1.0);
  return static_cast<float>(std::log((together + kPairSmoothing) / (apart + kPairSmoothing)));
}

const EnglishModel& english_model() {
  static const EnglishModel model = read_model();
  return model;
}
