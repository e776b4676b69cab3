#include "core/puzzle/puzzle_letters.hpp"

#include <algorithm>

LetterCounts count_letters(std::string_view text) {
  LetterCounts counts{};
  for (char c : text)
    if (c >= 'A' && c <= 'Z') ++counts[static_cast<size_t>(c - 'A')];
  return counts;
}

LetterCounts count_letters(std::span<const std::string> puzzle) {
  LetterCounts counts{};
  for (const std::string& line : puzzle) {
    LetterCounts in_line = count_letters(std::string_view(line));
    for (size_t i = 0; i < counts.size(); ++i) counts[i] += in_line[i];
  }
  return counts;
}

int different_letters(const LetterCounts& counts) {
  return static_cast<int>(std::count_if(counts.begin(), counts.end(), [](size_t n) { return n > 0; }));
}

LetterTable plain_letters(const LetterMap& letter_map) {
  LetterTable plain{};
  for (int k = 1; k <= 26; ++k)
    plain[static_cast<size_t>(letter_map[static_cast<size_t>(k)] - 1)] = static_cast<char>('A' + k - 1);
  return plain;
}
