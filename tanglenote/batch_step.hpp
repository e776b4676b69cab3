#pragma once
// tanglenote in batch mode: the key from its file or typed unseen on the
// terminal, and the direction the options ask for.
#include "core/base/options.hpp"
#include "core/base/random.hpp"
#include "run/program.hpp"

LineCoding encoder_batch(const CommandLine& line, RandomGenerator& rng);
