#pragma once
// A cryptogram's letters, and its text with a key applied.
#include <array>
#include <string>
#include <string_view>

// A cipher letter (either case) to its index, 0 to 25; -1 for any other byte.
inline int cipher_letter(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return -1;
}

// Every letter of text replaced by plain[its index]; every other byte as it is.
std::string decipher(std::string_view text, const std::array<char, 26>& plain);

// Of a word named in a message, the letters shown: a longer one is cut and
// ends in "...", so a run of letters with no word breaks stays readable.
constexpr size_t kLongestShownWord = 20;
