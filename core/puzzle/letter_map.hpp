#pragma once
// tangleword's letter map: a permutation of the 26 letters with no fixed
// point, and the line code that upper-cases and substitutes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/random.hpp"
#include "core/text/line_code.hpp"

// Index k (1 to 26) stands for the capital 64 + k; entry 0 is never used.
using LetterMap = std::array<int16_t, 27>;

// A permutation of the letters with no fixed point; returns the attempts it took.
int build_letter_map(RandomGenerator& rng, LetterMap& letter_map);
// The letter map as the line loop's code of every byte.
LineCode make_line_code(const LetterMap& letter_map);
// Writes the line with its letters upper-cased and substituted, a byte at a
// time: the plain rule the line code is held to.
void translate_letters(const LetterMap& letter_map, std::string_view line, std::string& out);
