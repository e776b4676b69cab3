#pragma once
// The dialogue: the opening screens, the program's own step, the questions
// that settle the outputs and the input, the line loop and the end.
#include <string>
#include <string_view>
#include <vector>

#include "run/program.hpp"

// Prints a one-key question and takes the key, echoed, then a line end.
int ask(std::string_view question, std::string_view word = {});
// A one-key answer: true for the capital or small form of the letter.
bool answer_is(int key, char capital);

// The operands answer the questions of the input (the first) and the
// output (the second); any further one is not used. A failure is thrown to
// the start of the run.
[[noreturn]] void run_dialogue(const Program& program, const std::vector<std::string>& operands);
