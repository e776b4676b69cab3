#pragma once
#include <cstdint>

// The one generator of a program. Its exact sequence is part of the file
// format of encoded messages: never replace it with a "better" one. Defined
// here, so that the table draws inline it: a key search takes hundreds of
// steps for each of 65,536 keys.
struct RandomGenerator {
  uint32_t state = 0;  // read as unsigned by the step; seeded before first use

  // Sign-extends the value: negative seeds fill the upper half with ones.
  void seed_random(int16_t value) { state = static_cast<uint32_t>(static_cast<int32_t>(value)); }
  // One step; 0 to 32767, or -32768 when the new state's low half is 0x8000.
  int16_t next_random() {
    step(state);
    return result_of(state);
  }
  // 1 to n, or 1 - (32768 mod n) right after the -32768 result.
  int16_t random_between(int16_t n) {
    const int r = next_random();
    return static_cast<int16_t>(r % n + 1);  // % truncates toward zero, as required
  }

  // Moves u to the state after it; for any unsigned 32-bit word, or a vector
  // of them: many keys' generators step side by side in a key search. (In
  // place: a vector passed or returned by value would cross a call in a form
  // that depends on the processor the caller is built for.)
  template <class Word>
  static void step(Word& u) {
    // Multiplier 16807 modulo 2^31-1, folded in 32-bit halves. The modulus is
    // always subtracted afterwards, with no correction back into range: the
    // state usually ends up "negative", and that is the sequence files rely on.
    const Word a = 16807u * (u & 0xFFFFu);
    const Word b = 16807u * (u >> 16) + (a >> 16);
    u = (a & 0xFFFFu) - 2147483647u + ((b & 0x7FFFu) << 16) + (b >> 15);
  }
  // The result a step that leads to state gives.
  static int16_t result_of(uint32_t state) {
    const int16_t w = static_cast<int16_t>(state & 0xFFFFu);
    if (w == INT16_MIN) return w;  // -w does not fit: the one negative result
    return static_cast<int16_t>(w < 0 ? -w : w);
  }
};
