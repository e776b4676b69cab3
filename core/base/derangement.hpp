#pragma once
// The one draw both programs' substitutions come from: a permutation of
// 1..n with no fixed point, in the generator's fixed order of draws, so that
// a key or a seed gives the same table on every machine.
#include <cstdint>
#include <span>

#include "core/base/random.hpp"

// Fills map[1..n] (map holds n + 1 entries; entry 0 is left as it is) with
// a permutation that moves every index; returns the passes it took. Each
// pass draws the first entry from 2..n, the others up to n - 1 from the
// values still free, and is drawn again when n would be left to itself.
int draw_derangement(RandomGenerator& rng, std::span<int16_t> map);
