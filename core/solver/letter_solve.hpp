#pragma once
// Solving a cryptogram printed without word breaks (in groups of one size,
// or in one run): a climb over its letters four at a time, and the solution
// read back into words to judge it.
#include <string_view>

#include "core/solver/solution.hpp"

// Letters in groups of one size (the last may be shorter), or runs too long
// for words: no word breaks to go by.
bool without_word_breaks(std::string_view text);

Solution solve_letters(std::string_view text);
