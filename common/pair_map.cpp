/*
 * Translates text with the map chosen by each byte's offset, two bytes at a time once build_pairs
 * has filled the table.
 */
#include "pair_map.hpp"

#include <cstring>

void PairMap::build_pairs() {
  pairs_.resize(65536);
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char in[2] = {static_cast<char>(a), static_cast<char>(b)};
      const char out[2] = {at(0, in[0]), at(1, in[1])};
      uint16_t key;
      std::memcpy(&key, in, 2);
      std::memcpy(&pairs_[key], out, 2);
    }
  }
}

void PairMap::map(std::string_view text, char* out) const {
  const char* in = text.data();
  size_t n = text.size(), i = 0;
  if (!pairs_.empty()) {
    auto pair = [&](size_t j) {
      uint16_t key;
      std::memcpy(&key, in + j, 2);
      std::memcpy(out + j, &pairs_[key], 2);
    };
    // Steps of 8 keep i even, as the table holds only even-then-odd pairs; of 13 bytes, 5 go
    // singly below.
    for (; i + 8 <= n; i += 8) {
      pair(i);
      pair(i + 2);
      pair(i + 4);
      pair(i + 6);
    }
  }
  for (; i < n; ++i) out[i] = at(i, in[i]);
}
