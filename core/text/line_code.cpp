/*
 * Builds the tables and settings of a LineCode, then hands text to the loop its path names. The
 * pair table is a copy of both maps, so a map changed after prepare_coding would leave the plain
 * loop's pairs stale.
 */
#include "core/text/line_code.hpp"

#include <cstring>

#include "core/text/path_loops.hpp"
#include "core/text/text_bytes.hpp"

void build_pairs(LineCode& code) {
  code.pairs.resize(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const char in[2] = {static_cast<char>(a), static_cast<char>(b)};
      const char out[2] = {code.even[static_cast<size_t>(a)], code.odd[static_cast<size_t>(b)]};
      // Key and value are both copied as memory lies, as PairStep loads and stores them, so either
      // byte order works: "AB" is key 0x4241 on a little-endian machine.
      uint16_t key, value;
      std::memcpy(&key, in, 2);
      std::memcpy(&value, out, 2);
      code.pairs[key] = value;
    }
}

void prepare_coding(LineCode& code, CodingPath path, uint64_t most_text) {
  code.path = path;
  if (path == CodingPath::plain && most_text >= kPairTableWorth) build_pairs(code);
}

void use_unix_line_ends(LineCode& code) {
  uint8_t kept = 0;
  for (uint8_t i = 0; i < code.line_end_size; ++i)
    if (code.line_end[i] != kReturn) code.line_end[kept++] = code.line_end[i];
  code.line_end_size = kept;
}

LineCode plain_text_code() {
  LineCode code;
  for (int b = 0; b < 256; ++b)
    code.even[static_cast<size_t>(b)] = code.odd[static_cast<size_t>(b)] = static_cast<char>(b);
  code.line_end[0] = '\n';
  code.line_end_size = 1;
  return code;
}

LineCode text_as_it_stands_code() {
  LineCode code = plain_text_code();
  code.line_ends_as_they_stand = true;
  return code;
}

Coded code_lines(const LineCode& code, std::string_view text, char* out, char* echo) {
  switch (code.path) {
    case CodingPath::plain:
      break;
      // A build without the vector loops never chooses one (machine_has says
      // so): the plain loop is the only one there is.
#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
    case CodingPath::avx2:
      return code_lines_avx2(code, text, out, echo);
    case CodingPath::avx512vbmi:  // it writes fixed line ends only
      // Leaves the switch for the plain loop, which can keep line ends.
      if (code.line_ends_as_they_stand) break;
      return code_lines_avx512vbmi(code, text, out, echo);
#else
    case CodingPath::avx2:
    case CodingPath::avx512vbmi:
      break;
#endif
  }
  return code_lines_plain(code, text, out, echo);
}
