#pragma once
// tangleword --play: the puzzle solved on the controlling terminal, keys and
// screen both there, whatever the standard streams are; the text comes from
// INPUT or from a file or pipe on standard input.
#include "core/base/options.hpp"
#include "run/program.hpp"
#include "run/session.hpp"

[[noreturn]] void run_play(const Program& program, const CommandLine& line, Session& s);
