#pragma once
// A run with no dialogue, as the command line's options ask: no screen, no
// question, the standard streams where no file is named.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/options.hpp"
#include "run/program.hpp"
#include "run/session.hpp"

// The session's input as batch mode names it: INPUT, or standard input
// when it is absent or "-". True for standard input.
bool name_batch_input(Session& s, const std::vector<std::string>& operands);
// Opens the input so named: standard input as it stands, or the file.
void open_batch_input(Session& s, bool from_stdin);

// Every stream the run writes and reads, in the dialogue's order and under
// its messages, and nothing emptied until all are open: the output (or
// standard output), the printer on queue (the spooler's choice when empty),
// the input (or standard input), the answer key. No output may be the key
// file, and a key file that is the input gives the text after the key's
// line. before_emptying, when given, runs once all are open and before anything is
// emptied. Then the answer key is written whole. The session says which
// outputs the run has and their names.
void open_batch_streams(Session& s, const std::string& queue, bool to_stdout, bool from_stdin,
                        const std::optional<AnswerKey>& answer_key,
                        const std::optional<KeyFile>& key_file = std::nullopt,
                        const std::function<void()>& before_emptying = nullptr);

// Batch mode, or the mode an option asks for, in a session of its own. A
// failure is thrown to the start of the run.
[[noreturn]] void run_batch(const Program& program, const CommandLine& line);
