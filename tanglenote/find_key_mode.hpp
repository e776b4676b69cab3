#pragma once
// The search for a lost key, as --find-key asks: the text's sample from
// INPUT or standard input, the best candidates on standard output.
#include "core/base/options.hpp"
#include "run/program.hpp"
#include "run/session.hpp"

[[noreturn]] void run_find_key(const Program& program, const CommandLine& line, Session& s);
