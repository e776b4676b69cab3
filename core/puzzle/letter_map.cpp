#include "core/puzzle/letter_map.hpp"

#include <algorithm>

#include "core/base/derangement.hpp"
#include "core/text/text_bytes.hpp"

int build_letter_map(RandomGenerator& rng, LetterMap& letter_map) { return draw_derangement(rng, letter_map); }

void translate_letters(const LetterMap& letter_map, std::string_view line, std::string& out) {
  for (char c : line) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(letter_map[b - 64] + 64);
    out += static_cast<char>(b);
  }
}

LineCode make_line_code(const LetterMap& letter_map) {
  LineCode code;
  std::string every_byte(256, '\0'), mapped;
  for (int b = 0; b < 256; ++b) every_byte[static_cast<size_t>(b)] = static_cast<char>(b);
  translate_letters(letter_map, every_byte, mapped);
  std::copy(mapped.begin(), mapped.end(), code.even.begin());
  code.odd = code.even;  // wherever a byte stands
  // The CR and the two LF bytes stored after it, which the map leaves as they are.
  code.line_end[0] = kReturn;
  code.line_end[1] = code.line_end[2] = kLineFeed;
  code.line_end_size = 3;
  return code;
}
