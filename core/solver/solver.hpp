#pragma once
// Solving a cryptogram from its text alone: the letter substitution that
// makes the text read most like English, and how far it stands out from the
// best different one. Pure: the text in, the key and its margin out.
#include <string_view>
#include <vector>

#include "core/solver/solution.hpp"

// The most likely key for text, any letter-for-letter substitution of
// English: a letter may stand for itself, a small letter is its capital.
Solution solve_cryptogram(std::string_view text);

// The doubts of any full key of text as the solver judges its own solution's,
// with the given letters known and rivals besides the swaps.
LetterDoubts judge_key(std::string_view text, const Key& key, uint32_t given, const std::vector<Key>& rivals,
                       bool reads_as_english);
