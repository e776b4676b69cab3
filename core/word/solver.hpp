#pragma once
// Solving a cryptogram from its text alone: the letter substitution that
// makes the text read most like English, and how far it stands out from the
// best different one. Pure: the text in, the key and its margin out.
#include <array>
#include <cstddef>
#include <string_view>

#include "core/base/margin.hpp"

struct Solution {
  std::array<char, 26> plain{};  // each cipher letter's plain capital; '.' where it does not occur
  double score = 0;              // log-likelihood of the text's words under the key
  // The score less the best score of a different decoding, in standard
  // errors: the spread of one random letter's log-probability over the
  // square root of the letters, as the key search measures its margin.
  double margin = 0;
  size_t letters = 0;            // letters in the text
};

// The most likely key for text, any letter-for-letter substitution of
// English: a letter may stand for itself, a small letter is its capital.
Solution solve_cryptogram(std::string_view text);
inline bool stands_out(const Solution& solution) { return solution.margin >= kClearMargin; }
