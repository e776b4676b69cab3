#pragma once
// Eight bytes at a time: tests on a word that flag bytes by their high bit.
// Where a test borrows or carries from byte to byte, a false flag lands only
// above a truly flagged byte, so the lowest flag of a word is always exact.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = kOnes * 0x80;

// The first byte lowest, so that borrows and carries run towards later bytes.
inline uint64_t load_word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i, w >>= 8) r = (r << 8) | (w & 0xFF);
    w = r;
  }
  return w;
}

// Exact for every byte: nothing crosses from one byte to the next.
inline uint64_t bytes_equal(uint64_t w, unsigned char c) {
  constexpr uint64_t lows = kOnes * 0x7F;
  uint64_t x = w ^ (kOnes * c);
  return ~(((x & lows) + lows) | x | lows);
}
inline uint64_t bytes_below(uint64_t w, unsigned char c) { return (w - kOnes * c) & ~w & kHighs; }

// The offset of the lowest flagged byte; flags must not be 0.
inline size_t first_flagged(uint64_t flags) { return static_cast<size_t>(std::countr_zero(flags)) / 8; }
