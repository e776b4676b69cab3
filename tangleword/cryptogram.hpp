#pragma once
// tangleword's part of the dialogue: the banner and the seed wait, with a
// seed typed after 'R'.
#include <cstdint>

#include "core/base/random.hpp"
#include "run/program.hpp"

// Prints the banner, then seeds from the idle count or a number typed after
// 'R'; returns the seed.
int16_t show_banner_and_seed(RandomGenerator& rng);
// The seed wait's count after that many empty polls: 1234 when a key was
// already waiting; each empty poll adds one from 1235 up to 30001, and the
// poll after 30001 brings it back to 1235.
constexpr int16_t seed_wait_count(uint64_t polls) {
  return static_cast<int16_t>(polls == 0 ? 1234 : 1235 + (polls - 1) % (30001 - 1235 + 1));
}
// The dialogue's step: shows the banner, waits for the seed, then draws the letter map.
LineCoding cryptogram_dialogue(RandomGenerator& rng);
