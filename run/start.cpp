#include "run/start.hpp"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/base/messages.hpp"
#include "core/base/options.hpp"
#include "core/io/output_stream.hpp"
#include "run/batch.hpp"
#include "run/dialogue.hpp"
#include "run/session.hpp"
#include "run/shared_options.hpp"

namespace {

bool write_whole(int fd, const std::string& text) {
  OutputStream out;
  out.adopt(fd);
  out.write(text);
  return out.close();
}

// The help or the version, which nothing is asked before.
[[noreturn]] void print_and_exit(const ProgramId& id, const std::string& text) {
  if (write_whole(STDOUT_FILENO, text)) std::exit(0);
  write_whole(STDERR_FILENO,
              std::string(id.name) + ": " + filled(message::kCannotWrite, {message::kStandardOutput}) + "\n");
  std::exit(1);
}

// A command line that cannot run: the error after the program's name, the
// hint to --help, status 2.
[[noreturn]] void exit_usage_error(const ProgramId& id, std::string_view error) {
  write_whole(STDERR_FILENO, std::string(id.name) + ": " + std::string(error) + "\n" + try_help_text(id));
  std::exit(2);
}

}  // namespace

void start_program(const Program& program, int argc, char** argv) {
  CommandLine line = parse_command_line(program.options, argc, argv);
  use_coding_path(line);
  switch (line.run) {
    case RunKind::help:
      print_and_exit(program.id, help_text(program.id, program.options));
    case RunKind::version:
      print_and_exit(program.id, version_text(program.id));
    case RunKind::usage_error:
      exit_usage_error(program.id, line.error);
    case RunKind::batch:
    case RunKind::dialogue:
      break;
  }
  // The one catch of every run: a failed step is printed once, after any
  // screen of the program's own is left, and the run aborts.
  try {
    if (line.run == RunKind::batch) run_batch(program, line);
    run_dialogue(program, line.operands);  // "--" left out
  } catch (const RunFailure& failure) {
    abort_run(failure);
  } catch (const std::bad_alloc&) {  // memory ran out on a work thread
    abort_out_of_memory();
  }
}
