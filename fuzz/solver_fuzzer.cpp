// The solver on any bytes: it always ends, and its key holds for the text:
// a plain letter for every cipher letter the text holds and '.' for every
// other, no plain letter twice, a margin not below 0, and the solution the
// text with its letters replaced and every other byte where it stood.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/solver/cipher_text.hpp"
#include "core/solver/solver.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // a cryptogram's size; longer texts only cost time here
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Solution solution = solve_cryptogram(text);
  bool holds[26] = {};
  size_t letters = 0;
  for (char c : text)
    if (int letter = cipher_letter(c); letter >= 0) {
      holds[letter] = true;
      ++letters;
    }
  if (solution.letters != letters) fail("the letters miscounted");
  bool used[26] = {};
  for (size_t c = 0; c < 26; ++c) {
    char p = solution.plain[c];
    if (!holds[c]) {
      if (p != '.') fail("a letter the text lacks has a plain letter");
      continue;
    }
    if (p < 'A' || p > 'Z') fail("a letter of the text has no plain letter");
    if (used[p - 'A']) fail("a plain letter stands for two cipher letters");
    used[p - 'A'] = true;
  }
  if (!(solution.verdict.margin >= 0)) fail("a margin below 0");
  std::string solved = decipher(text, solution.plain);
  for (size_t i = 0; i < size; ++i) {
    int letter = cipher_letter(text[i]);
    if (letter < 0 ? solved[i] != text[i] : solved[i] != solution.plain[static_cast<size_t>(letter)])
      fail("the solution is not the text with its letters replaced");
  }
  return 0;
}
