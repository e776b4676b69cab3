#include "core/code/tables.hpp"

#include "core/base/derangement.hpp"
#include "core/text/text_bytes.hpp"

int build_substitution_pair(RandomGenerator& rng, CharTable& encode, CharTable& decode) {
  int passes = draw_derangement(rng, encode);
  for (int k = 1; k <= 95; ++k) decode[static_cast<size_t>(encode[static_cast<size_t>(k)])] = static_cast<int16_t>(k);
  return passes;
}

void build_encoder_tables(RandomGenerator& rng, EncoderTables& tables) {
  build_substitution_pair(rng, tables.even_encode, tables.even_decode);
  build_substitution_pair(rng, tables.odd_encode, tables.odd_decode);
}

LineCode make_line_code(const EncoderTables& tables, bool decoding) {
  const CharTable& even = decoding ? tables.even_decode : tables.even_encode;
  const CharTable& odd = decoding ? tables.odd_decode : tables.odd_encode;
  LineCode code;
  for (int k = 1; k <= 95; ++k) {
    code.even[static_cast<size_t>(k + 31)] = static_cast<char>(even[k] + 31);
    code.odd[static_cast<size_t>(k + 31)] = static_cast<char>(odd[k] + 31);
  }
  code.printable_only = true;
  // The CR and the LF stored after it are not printable: the line is framed anew.
  code.line_end[0] = kReturn;
  code.line_end[1] = kLineFeed;
  code.line_end_size = 2;
  return code;
}
