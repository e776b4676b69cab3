#include "core/keysearch/find_key.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "core/base/random.hpp"
#include "core/code/key_tables.hpp"
#include "core/code/tables.hpp"
#include "core/text/text_bytes.hpp"
#include "core/thread/work_threads.hpp"

namespace {

constexpr int kKeys = 65536;
constexpr size_t kRescored = 100;      // the fewest keys the second round decodes
constexpr size_t kKeysAPiece = 2048;   // keys a thread takes at a time: few hand-overs, even shares
constexpr size_t kSortedFirst = 1024;  // keys ranked by the first round before the rest
constexpr double kEnglishErrors = 3;   // standard errors a short English sample may fall short by
constexpr double kQuickError = 1e-6;   // far more than a quick score can stand from the exact one

// English letter frequencies, in percent, and the fifty most frequent letter
// pairs, in percent of all pairs of letters within words: from Peter Norvig,
// "English Letter Frequency Counts: Mayzner Revisited or ETAOIN SRHLDCU"
// (2013), counted over the Google Books word n-grams.
constexpr double kLetterPercent[26] = {
    8.04, 1.48, 3.34, 3.82, 12.49, 2.40, 1.87, 5.05, 7.57, 0.16, 0.54, 4.07, 2.51,  // a to m
    7.23, 7.64, 2.14, 0.12, 6.28,  6.51, 9.28, 2.73, 1.05, 1.68, 0.23, 1.66, 0.09,  // n to z
};
struct PairPercent {
  char pair[3];
  double percent;
};
constexpr PairPercent kPairPercent[] = {
    {"th", 3.56}, {"he", 3.07}, {"in", 2.43}, {"er", 2.05}, {"an", 1.99}, {"re", 1.85}, {"on", 1.76}, {"at", 1.49},
    {"en", 1.45}, {"nd", 1.35}, {"ti", 1.34}, {"es", 1.34}, {"or", 1.28}, {"te", 1.20}, {"of", 1.17}, {"ed", 1.17},
    {"is", 1.13}, {"it", 1.12}, {"al", 1.09}, {"ar", 1.07}, {"st", 1.05}, {"to", 1.04}, {"nt", 1.04}, {"ng", 0.95},
    {"se", 0.93}, {"ha", 0.93}, {"as", 0.87}, {"ou", 0.87}, {"io", 0.83}, {"le", 0.83}, {"ve", 0.83}, {"co", 0.79},
    {"me", 0.79}, {"de", 0.76}, {"hi", 0.76}, {"ri", 0.73}, {"ro", 0.73}, {"ic", 0.70}, {"ne", 0.69}, {"ea", 0.69},
    {"ra", 0.69}, {"ce", 0.65}, {"li", 0.62}, {"ch", 0.60}, {"ll", 0.58}, {"be", 0.58}, {"ma", 0.57}, {"si", 0.55},
    {"om", 0.55}, {"ur", 0.54},
};

// How the characters of ordinary prose divide between blanks, small
// letters, capitals, punctuation and digits: rounded estimates, as the
// letter list counts letters only.
constexpr double kBlankShare = 0.17;
constexpr double kSmallShare = 0.75;
constexpr double kCapitalShare = 0.03;
constexpr double kDigitShare = 0.005;  // spread evenly over the ten
struct SignShare {
  char sign;
  double share;
};
constexpr SignShare kCommonSigns[] = {{',', 0.012}, {'.', 0.011}, {'\'', 0.005}, {'"', 0.004},
                                      {'-', 0.003}, {';', 0.001}, {':', 0.001},  {'!', 0.001},
                                      {'?', 0.001}, {'(', 0.001}, {')', 0.001}};
constexpr double kOtherSignShare = 0.002;  // spread evenly over the other signs

int letter_index(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

// The model of English the decodings are scored by, in natural logarithms.
struct CharacterModel {
  std::array<double, 128> character{};  // each printable character's log-probability
  // What two letters in a row add: log(P(pair) / (P(first) P(second))).
  std::array<std::array<double, 26>, 26> pair{};
  // The standard deviation of one character's log-probability over the 95:
  // how far apart the scores of random characters spread.
  double spread = 0;
  // What a character of text drawn from the model scores, pairs included, on
  // average, and how far one character's score spreads about it; and what a
  // character drawn evenly from the 95 scores on average.
  double english_mean = 0;
  double english_spread = 0;
  double random_mean = 0;

  CharacterModel() {
    std::array<double, 128> share{};
    double letters = std::accumulate(std::begin(kLetterPercent), std::end(kLetterPercent), 0.0);
    for (int i = 0; i < 26; ++i) {
      share['a' + i] = kSmallShare * kLetterPercent[i] / letters;
      share['A' + i] = kCapitalShare * kLetterPercent[i] / letters;
    }
    for (char d = '0'; d <= '9'; ++d) share[static_cast<size_t>(d)] = kDigitShare / 10;
    share[' '] = kBlankShare;
    for (const SignShare& s : kCommonSigns) share[static_cast<size_t>(s.sign)] = s.share;
    int others = 0;
    for (int c = 32; c <= 126; ++c) others += share[static_cast<size_t>(c)] == 0;
    double total = 0;
    for (int c = 32; c <= 126; ++c) {
      double& p = share[static_cast<size_t>(c)];
      if (p == 0) p = kOtherSignShare / others;
      total += p;
    }
    double sum = 0, squares = 0;
    for (int c = 32; c <= 126; ++c) {
      double l = character[static_cast<size_t>(c)] = std::log(share[static_cast<size_t>(c)] / total);
      sum += l;
      squares += l * l;
    }
    spread = std::sqrt(squares / 95 - (sum / 95) * (sum / 95));
    random_mean = sum / 95;
    double expected = 0, expected_squares = 0;
    for (int c = 32; c <= 126; ++c) {
      const double p = share[static_cast<size_t>(c)] / total, l = character[static_cast<size_t>(c)];
      expected += p * l;
      expected_squares += p * l * l;
    }
    english_spread = std::sqrt(expected_squares - expected * expected);

    // The pairs the list leaves out share what it leaves, in proportion to
    // how often their letters stand alone.
    auto alone = [&](int a, int b) { return kLetterPercent[a] * kLetterPercent[b] / (letters * letters); };
    double listed = 0, listed_alone = 0;
    for (const PairPercent& p : kPairPercent) {
      listed += p.percent / 100;
      listed_alone += alone(letter_index(p.pair[0]), letter_index(p.pair[1]));
    }
    double rest = std::log((1 - listed) / (1 - listed_alone));
    for (auto& row : pair) row.fill(rest);
    for (const PairPercent& p : kPairPercent) {
      int a = letter_index(p.pair[0]), b = letter_index(p.pair[1]);
      pair[static_cast<size_t>(a)][static_cast<size_t>(b)] = std::log(p.percent / 100 / alone(a, b));
    }
    // A pair stands at every letter but a word's first: the letters' share
    // less the words', one a blank.
    double by_pair = (1 - listed) * rest;
    for (const PairPercent& p : kPairPercent)
      by_pair += p.percent / 100 *
                 pair[static_cast<size_t>(letter_index(p.pair[0]))][static_cast<size_t>(letter_index(p.pair[1]))];
    english_mean = expected + ((kSmallShare + kCapitalShare - kBlankShare) / total) * by_pair;
  }
};

const CharacterModel& english() {
  static const CharacterModel model;
  return model;
}

// How often each cipher character stands at an even and at an odd position
// of its line: the printable characters of a line are numbered from 0.
struct ParityCounts {
  struct Entry {
    bool odd;        // the position's parity
    uint8_t index;   // the table index, 1 to 95
    uint32_t count;  // how often it stands there
  };
  std::vector<Entry> entries;  // only the characters that stand in the sample
  size_t characters = 0;       // the sum of the counts
};

ParityCounts count_by_parity(std::string_view sample) {
  std::array<std::array<uint32_t, 96>, 2> counts{};
  size_t position = 0;
  for (unsigned char c : sample) {
    if (is_line_end(static_cast<char>(c)))
      position = 0;
    else if (is_printable(c))
      ++counts[position++ & 1][c - 31];
  }
  ParityCounts result;
  for (size_t odd = 0; odd < 2; ++odd)
    for (uint8_t k = 1; k <= 95; ++k)
      if (uint32_t n = counts[odd][k]) {
        result.entries.push_back({odd == 1, k, n});
        result.characters += n;
      }
  return result;
}

EncoderTables tables_of(int16_t key) {
  RandomGenerator rng;
  rng.seed_random(key);
  EncoderTables tables;
  build_encoder_tables(rng, tables);
  return tables;
}

// The first round: the sample's single letters as a key's decode tables
// turn them, with no decoding.
double single_letter_score(const ParityCounts& counts, const EncoderTables& tables) {
  const CharacterModel& model = english();
  double sum = 0;
  for (const ParityCounts::Entry& e : counts.entries) {
    const CharTable& decode = e.odd ? tables.odd_decode : tables.even_decode;
    sum += e.count * model.character[static_cast<size_t>(decode[e.index] + 31)];
  }
  return sum / static_cast<double>(counts.characters);
}

// The sample as the tables decode it; a byte without a code is left out and
// takes no position.
std::string decode(std::string_view sample, const EncoderTables& tables) {
  // Each parity's decoding of every byte, so that a byte costs one look-up.
  std::array<std::array<char, 256>, 2> by_parity{};
  for (int c = 32; c <= 126; ++c) {
    by_parity[0][static_cast<size_t>(c)] = static_cast<char>(tables.even_decode[static_cast<size_t>(c - 31)] + 31);
    by_parity[1][static_cast<size_t>(c)] = static_cast<char>(tables.odd_decode[static_cast<size_t>(c - 31)] + 31);
  }
  std::string text(sample.size(), '\0');
  char* out = text.data();
  size_t position = 0;
  for (unsigned char c : sample) {
    if (is_line_end(static_cast<char>(c))) {
      position = 0;
      *out++ = static_cast<char>(c);
    } else if (is_printable(c)) {
      *out++ = by_parity[position++ & 1][c];
    }
  }
  text.resize(static_cast<size_t>(out - text.data()));
  return text;
}

// The second round: single letters and letter pairs.
// What a letter pair adds, with a row and a column (26) for "no letter",
// which add nothing: a branch on whether two letters stand together would
// be mispredicted at every word's edge. Adding 0 leaves the sum as it was.
struct PairTable {
  std::array<uint8_t, 256> letter{};              // each byte's letter, or 26
  std::array<std::array<double, 27>, 27> pair{};  // the model's pairs, 0 beside no letter
  PairTable() {
    for (int c = 0; c < 256; ++c) {
      const int l = letter_index(static_cast<unsigned char>(c));
      letter[static_cast<size_t>(c)] = static_cast<uint8_t>(l < 0 ? 26 : l);
    }
    for (size_t a = 0; a < 26; ++a)
      for (size_t b = 0; b < 26; ++b) pair[a][b] = english().pair[a][b];
  }
};

double pair_score(std::string_view text, size_t characters) {
  const CharacterModel& model = english();
  static const PairTable table;
  double sum = 0;
  size_t before = 26;  // the letter before, or 26
  for (unsigned char c : text) {
    if (is_line_end(static_cast<char>(c))) {
      before = 26;
      continue;
    }
    sum += model.character[c];
    const size_t letter = table.letter[c];
    sum += table.pair[before][letter];
    before = letter;
  }
  return sum / static_cast<double>(characters);
}

// Each printable character of the sample with the one before it in its
// line, how often that pair stands at each parity: what a decoding's
// single letters and letter pairs are made of, whatever the key.
struct PairCounts {
  struct Entry {
    bool odd;        // the character's parity
    uint8_t before;  // the table index of the character before it, 1 to 95; 0 at a line's start
    uint8_t index;   // its own
    uint32_t count;  // how often the pair stands there
  };
  std::vector<Entry> entries;
};

PairCounts count_pairs(std::string_view sample) {
  std::vector<uint32_t> counts(2 * 96 * 96);
  size_t position = 0, before = 0;
  for (unsigned char c : sample) {
    if (is_line_end(static_cast<char>(c))) {
      position = before = 0;
    } else if (is_printable(c)) {
      ++counts[((position++ & 1) * 96 + before) * 96 + c - 31u];
      before = c - 31u;
    }
  }
  PairCounts result;
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] != 0)
      result.entries.push_back(
          {i / (96 * 96) == 1, static_cast<uint8_t>(i / 96 % 96), static_cast<uint8_t>(i % 96), counts[i]});
  return result;
}

// pair_score from the pair counts, with no decoding: far faster, and within
// kQuickError of it (the sums are added in another order, which rounds by
// far less).
double quick_pair_score(const PairCounts& pairs, const EncoderTables& tables, size_t characters) {
  const CharacterModel& model = english();
  static const PairTable table;
  const CharTable* decode[2] = {&tables.even_decode, &tables.odd_decode};
  double sum = 0;
  for (const PairCounts::Entry& e : pairs.entries) {
    const size_t c = static_cast<size_t>((*decode[e.odd])[e.index] + 31);
    const size_t before = e.before == 0 ? 26 : table.letter[static_cast<size_t>((*decode[!e.odd])[e.before] + 31)];
    sum += e.count * (model.character[c] + table.pair[before][table.letter[c]]);
  }
  return sum / static_cast<double>(characters);
}

// What a key's decoding of the sample hangs on: its decoding of each
// character at each parity that stands in the sample. Two keys decode the
// sample alike exactly when these are alike.
std::string decoding_of_each(const ParityCounts& counts, const EncoderTables& tables) {
  std::string each;
  for (const ParityCounts::Entry& e : counts.entries)
    each += static_cast<char>((e.odd ? tables.odd_decode : tables.even_decode)[e.index]);
  return each;
}

// Only the best wanted + 1 decodings are shown or measured against: every
// one the quick scores put within reach of them is decoded and scored
// again as pair_score adds, so that what is shown never hangs on the quick
// sums.
void score_the_best(std::deque<KeyCandidate>& found, size_t wanted, std::string_view sample, size_t characters) {
  double reach = -std::numeric_limits<double>::infinity();
  if (found.size() > wanted + 1) {
    std::vector<double> scores;
    for (const KeyCandidate& c : found) scores.push_back(c.score);
    std::nth_element(scores.begin(), scores.begin() + static_cast<ptrdiff_t>(wanted), scores.end(),
                     std::greater<double>());
    reach = scores[wanted] - kQuickError;
  }
  for (KeyCandidate& c : found)
    if (c.score >= reach) {
      c.decoding = decode(sample, tables_of(c.keys.front()));
      c.score = pair_score(c.decoding, characters);
    }
}

}  // namespace

KeySearch find_key(std::string_view sample, size_t wanted) {
  wanted = std::clamp<size_t>(wanted, 1, kMostCandidates);
  KeySearch search;
  ParityCounts counts = count_by_parity(sample);
  search.characters = counts.characters;
  if (counts.characters == 0) return search;

  // Every key's tables, drawn several keys at a time on every processor there is.
  std::vector<double> first(kKeys);
  english();  // made once, before the threads
  run_in_pieces(kKeys, kKeysAPiece, [&](size_t begin, size_t end) {
    draw_key_tables(static_cast<int>(begin) + INT16_MIN, end - begin, [&](int key, const EncoderTables& tables) {
      first[static_cast<size_t>(key - INT16_MIN)] = single_letter_score(counts, tables);
    });
  });

  std::vector<int> order(kKeys);
  std::iota(order.begin(), order.end(), 0);
  auto better = [&](int a, int b) {
    double sa = first[static_cast<size_t>(a)], sb = first[static_cast<size_t>(b)];
    return sa != sb ? sa > sb : a < b;
  };
  // Only the best are read below, but for ties with them: those in order,
  // the rest once the loop reaches them. The order is total, so either way
  // it is the one a whole sort gives.
  size_t sorted = std::min(kSortedFirst, order.size());
  std::nth_element(order.begin(), order.begin() + static_cast<ptrdiff_t>(sorted), order.end(), better);
  std::sort(order.begin(), order.begin() + static_cast<ptrdiff_t>(sorted), better);

  // The second round decodes the best keys of the first, and every key tied
  // with the last of them, until more decodings than wanted are found: so a
  // decoding's keys all stand together, and the best has one to be measured against.
  std::deque<KeyCandidate> found;                            // each decoding, not yet made but for the best
  std::deque<std::string> decodes;                           // each one's decoding_of_each; grows without moving
  std::unordered_map<std::string_view, size_t> by_decoding;  // into both
  size_t least = std::max(kRescored, 4 * wanted);
  const PairCounts pairs = count_pairs(sample);
  // What the keys it takes at least decode, and their quick scores, made
  // ahead on every processor.
  const size_t ahead = std::min(least, order.size());
  std::vector<std::string> eaches(ahead);
  std::vector<double> scores(ahead);
  run_in_pieces(ahead, 4, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const EncoderTables tables = tables_of(static_cast<int16_t>(order[i] + INT16_MIN));
      eaches[i] = decoding_of_each(counts, tables);
      scores[i] = quick_pair_score(pairs, tables, counts.characters);
    }
  });
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == sorted) {
      std::sort(order.begin() + static_cast<ptrdiff_t>(sorted), order.end(), better);
      sorted = order.size();
    }
    size_t index = static_cast<size_t>(order[i]);
    if (i >= least && found.size() > wanted && first[index] != first[static_cast<size_t>(order[i - 1])]) break;
    int16_t key = static_cast<int16_t>(order[i] + INT16_MIN);
    const EncoderTables tables = i < ahead ? EncoderTables{} : tables_of(key);
    std::string each = i < ahead ? std::move(eaches[i]) : decoding_of_each(counts, tables);
    auto it = by_decoding.find(each);
    if (it != by_decoding.end()) {
      found[it->second].keys.push_back(key);
      continue;
    }
    double score = i < ahead ? scores[i] : quick_pair_score(pairs, tables, counts.characters);
    found.push_back({{key}, score, {}});
    decodes.push_back(std::move(each));
    by_decoding.emplace(decodes.back(), found.size() - 1);
  }

  by_decoding.clear();
  score_the_best(found, wanted, sample, counts.characters);
  std::vector<KeyCandidate> ranked(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  std::sort(ranked.begin(), ranked.end(), [](const KeyCandidate& a, const KeyCandidate& b) {
    return a.score != b.score ? a.score > b.score : a.keys.front() < b.keys.front();
  });
  for (KeyCandidate& c : ranked) std::sort(c.keys.begin(), c.keys.end());
  if (ranked.size() > 1) {
    double standard_error = english().spread / std::sqrt(static_cast<double>(counts.characters));
    search.verdict.margin = (ranked[0].score - ranked[1].score) / standard_error;
  }
  // However far ahead, the best must read as English: nearer what English
  // scores than what random characters do, but for the chance of a short
  // sample. A large sample of anything else puts some decoding ahead by
  // many standard errors of the tiny differences between them.
  if (!ranked.empty()) {
    const CharacterModel& model = english();
    const double chance = kEnglishErrors * model.english_spread / std::sqrt(static_cast<double>(counts.characters));
    search.verdict.reads_as_english = ranked[0].score >= (model.english_mean + model.random_mean) / 2 - chance;
  }
  if (ranked.size() > wanted) ranked.resize(wanted);
  search.candidates = std::move(ranked);
  return search;
}
