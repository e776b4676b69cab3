#pragma once
// tangleword in batch mode: the seed given or taken from the clock, and the
// answer key when one is asked for; with --sheet, the puzzle sheet in place
// of the puzzle's file.
#include "core/base/options.hpp"
#include "core/base/random.hpp"
#include "run/program.hpp"

LineCoding cryptogram_batch(const CommandLine& line, RandomGenerator& rng);
