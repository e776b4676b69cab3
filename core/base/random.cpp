#include "core/base/random.hpp"

void RandomGenerator::seed_random(int16_t value) {
  state = static_cast<uint32_t>(static_cast<int32_t>(value));
}

int16_t RandomGenerator::next_random() {
  // Multiplier 16807 modulo 2^31-1, folded in 32-bit halves. The modulus is
  // always subtracted afterwards, with no correction back into range: the
  // state usually ends up "negative", and that is the sequence files rely on.
  const uint32_t u = state;
  const uint32_t a = 16807u * (u & 0xFFFFu);
  const uint32_t b = 16807u * (u >> 16) + (a >> 16);
  state = (a & 0xFFFFu) - 2147483647u + ((b & 0x7FFFu) << 16) + (b >> 15);

  const int16_t w = static_cast<int16_t>(state & 0xFFFFu);
  if (w == INT16_MIN) return w;  // -w does not fit: the one negative result
  return static_cast<int16_t>(w < 0 ? -w : w);
}

int16_t RandomGenerator::random_between(int16_t n) {
  const int r = next_random();
  return static_cast<int16_t>(r % n + 1);  // % truncates toward zero, as required
}
