#pragma once
// tangleword --solve: a cryptogram's plain text found from the text alone,
// written to OUTPUT or standard output, its key and margin on standard error.
#include "core/base/options.hpp"
#include "run/program.hpp"
#include "run/session.hpp"

void run_solve(const Program& program, const CommandLine& line, Session& s);
