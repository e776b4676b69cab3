#pragma once
// tanglenote's tables: the key's two substitutions of the printable
// characters and their inverses, and the line code of either direction.
#include <array>
#include <cstdint>

#include "core/base/random.hpp"
#include "core/text/line_code.hpp"

// Index k (1 to 95) stands for the character k + 31; entry 0 is never used.
using CharTable = std::array<int16_t, 96>;

struct EncoderTables {
  CharTable even_encode{};  // positions 0, 2, 4 ... of a line
  CharTable even_decode{};  // inverse of even_encode
  CharTable odd_encode{};   // positions 1, 3, 5 ...
  CharTable odd_decode{};   // inverse of odd_encode
};

// One substitution without a fixed point and its inverse; returns the passes it took.
int build_substitution_pair(RandomGenerator& rng, CharTable& encode, CharTable& decode);
void build_encoder_tables(RandomGenerator& rng, EncoderTables& tables);
// One direction's two tables as the line loop's code of every byte.
LineCode make_line_code(const EncoderTables& tables, bool decoding);
