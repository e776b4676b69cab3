#pragma once
// The cipher letters of a cryptogram: how often each stands in it, and the
// plain letter each stands for.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/puzzle/letter_map.hpp"

// For each cipher letter, index 0 for 'A' to 25 for 'Z'.
using LetterCounts = std::array<size_t, 26>;
using LetterTable = std::array<char, 26>;

// The capitals 'A' to 'Z' in the puzzle's lines (the letter map's output).
LetterCounts count_letters(std::span<const std::string> puzzle);
LetterCounts count_letters(std::string_view text);
// How many different cipher letters the puzzle holds.
int different_letters(const LetterCounts& counts);
// The letter map read backwards: the plain capital each cipher letter stands for.
LetterTable plain_letters(const LetterMap& letter_map);
