#pragma once
// A cryptogram's solution from its text alone: the key, how far it stands
// out from the best different one, and the letters whose reading is in doubt.
#include <array>
#include <cstddef>

#include "core/base/verdict.hpp"
#include "core/solver/doubts.hpp"

struct Solution {
  std::array<char, 26> plain{};  // each cipher letter's plain capital; '.' where it does not occur
  double score = 0;              // log-likelihood of the text's words under the key
  // Its margin: the score less the score of a different decoding, in
  // standard errors: the spread of one running word's log-probability times
  // the square root of the words the two decode differently, as the key
  // search measures its margin over the characters (which all differ
  // there); the least over the different decodings met. English or random
  // letters as the words it scores read.
  Verdict verdict;
  size_t letters = 0;   // letters in the text
  LetterDoubts doubts;  // the letters whose reading is not sure
};

// Sure, and right but by rare chance: it stands out and no letter is doubted.
inline bool is_sure(const Solution& solution) { return solution.verdict.stands_out() && solution.doubts.doubted == 0; }
