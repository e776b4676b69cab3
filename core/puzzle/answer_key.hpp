#pragma once
// The answer key of a cryptogram, as a person reads and prints it.
#include <cstdint>
#include <string>

#include "core/puzzle/letter_map.hpp"

// The seed, then the letters with the letter each stands for in the puzzle:
// once in plain order, once in the puzzle's order for solving. LF line ends.
std::string format_answer_key(int16_t seed, const LetterMap& letter_map);
