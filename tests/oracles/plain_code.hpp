#pragma once
// Each program's output for the bytes of a stored line, a byte at a time as
// the rules state it: what the line loop's coding is held against.
#include <string>
#include <string_view>

#include "core/code/tables.hpp"
#include "core/puzzle/letter_map.hpp"

// tanglenote: the printable bytes of the line numbered 0, 1, 2 ... and each
// through the even or the odd table by its number; the other bytes skipped;
// then CR LF.
inline std::string plain_tanglenote(const EncoderTables& tables, bool decoding, std::string_view line) {
  const CharTable& even = decoding ? tables.even_decode : tables.even_encode;
  const CharTable& odd = decoding ? tables.odd_decode : tables.odd_encode;
  std::string out;
  size_t number = 0;
  for (char byte : line) {
    unsigned char c = static_cast<unsigned char>(byte);
    if (c < 32 || c > 126) continue;
    out += static_cast<char>((number++ % 2 == 0 ? even : odd)[c - 31] + 31);
  }
  return out + "\r\n";
}

// tangleword: every byte, small letters made capitals and every capital
// replaced through the map.
inline std::string plain_tangleword(const LetterMap& map, std::string_view line) {
  std::string out;
  for (char c : line) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    out += b >= 'A' && b <= 'Z' ? static_cast<char>(map[b - 64] + 64) : c;
  }
  return out;
}
