#pragma once
// A byte-for-byte translation with one map for bytes at even offsets and one
// for odd offsets. With its pair table built, two bytes take one look-up.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

using ByteMap = std::array<char, 256>;

class PairMap {
 public:
  PairMap() = default;
  PairMap(const ByteMap& even, const ByteMap& odd) : even_(even), odd_(odd) {}

  // 128 KiB, worth it for long texts; map() gives the same bytes without it.
  void build_pairs();
  char at(size_t offset, char c) const {
    return (offset % 2 == 0 ? even_ : odd_)[static_cast<unsigned char>(c)];
  }
  // text.size() bytes to out, the byte at offset i through at(i, ...).
  void map(std::string_view text, char* out) const;

 private:
  ByteMap even_{};               // bytes at offsets 0, 2, 4 ...
  ByteMap odd_{};                // bytes at offsets 1, 3, 5 ...
  std::vector<uint16_t> pairs_;  // two bytes as they lie in memory, to their two maps; or empty
};
