#pragma once
// The seed of a puzzle made from the command line: given, or taken from the
// clock and then told, so that the same puzzle can be made again.
#include <cstdint>

#include "core/base/options.hpp"

struct PuzzleSeed {
  int16_t value = 0;        // what seeds the generator
  bool from_clock = false;  // none was given: the person is told it
};

PuzzleSeed puzzle_seed(const CommandLine& line);
// The note that tells a seed taken from the clock, on the console.
void tell_seed(const PuzzleSeed& seed);
