#pragma once
// A cryptogram's solution from its text alone: the key, and how far it
// stands out from the best different one.
#include <array>
#include <cstddef>

#include "core/base/margin.hpp"

struct Solution {
  std::array<char, 26> plain{};  // each cipher letter's plain capital; '.' where it does not occur
  double score = 0;              // log-likelihood of the text's words under the key
  // The score less the score of a different decoding, in standard errors:
  // the spread of one running word's log-probability times the square root
  // of the words the two decode differently, as the key search measures its
  // margin over the characters (which all differ there); the least over the
  // different decodings met.
  double margin = 0;
  size_t letters = 0;             // letters in the text
  bool reads_as_english = false;  // the words it scores read as English, not as random letters
};

inline bool stands_out(const Solution& solution) {
  return solution.margin >= kClearMargin && solution.reads_as_english;
}
