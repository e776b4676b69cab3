#pragma once
// Finding a lost key from an encoded text alone: every key's tables are
// drawn as encoding draws them, and the decodings that read most like
// English are kept. Pure: the sample in, the candidates out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/verdict.hpp"

constexpr size_t kKeySampleSize = 64 << 10;  // the most bytes of the text that are tried
constexpr size_t kDefaultCandidates = 5;     // the candidates listed unless asked otherwise
constexpr size_t kMostCandidates = 100;      // the most candidates a search lists

// One decoding of the sample, and every key that gives it.
struct KeyCandidate {
  std::vector<int16_t> keys;  // ascending
  double score = 0;           // log-likelihood per character of the decoding as English
  std::string decoding;       // the sample decoded, line ends as they stand
};

struct KeySearch {
  std::vector<KeyCandidate> candidates;  // best first
  // Its margin: the best score less the best score of a differing decoding,
  // in standard errors: the spread of one random character's log-probability
  // over the square root of the characters. Unlike the spread of the scores
  // over all keys, it grows with the sample for keys whose tables are alike
  // in part (keys -2 and 2 are, and the 99 pairs of keys that share an odd
  // table), as the evidence between them does. English or random characters
  // as the character model scores them.
  Verdict verdict;
  size_t characters = 0;  // the printable characters of the sample
};

// The best `wanted` candidates (at most kMostCandidates) for the sample.
KeySearch find_key(std::string_view sample, size_t wanted);
