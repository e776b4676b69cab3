#pragma once
#include <cstdint>

// The one generator of a program. Its exact sequence is part of the file
// format of encoded messages: never replace it with a "better" one.
struct RandomGenerator {
  uint32_t state = 0;  // read as unsigned by the step; seeded before first use

  // Sign-extends the value: negative seeds fill the upper half with ones.
  void seed_random(int16_t value);
  // One step; 0 to 32767, or -32768 when the new state's low half is 0x8000.
  int16_t next_random();
  // 1 to n, or 1 - (32768 mod n) right after the -32768 result.
  int16_t random_between(int16_t n);
};
