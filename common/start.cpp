/*
 * Sends the parsed command line to its run: help, version and usage errors are written out and end
 * the process, batch goes to run_batch, and the dialogue gets a rebuilt argument list.
 */
#include "start.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch.hpp"
#include "options.hpp"
#include "streams.hpp"

namespace {

[[noreturn]] void write_and_exit(int fd, const std::string& text, int status) {
  OutputStream out;
  out.adopt(fd);
  out.write(text);
  bool written = out.close();
  std::exit(written || status != 0 ? status : 1);  // a usage error keeps its status
}

}  // namespace

void start_program(Program& program, int argc, char** argv) {
  CommandLine line = parse_command_line(program.id, argc, argv);
  switch (line.run) {
    case RunKind::help:
      write_and_exit(STDOUT_FILENO, help_text(program.id), 0);
    case RunKind::version:
      write_and_exit(STDOUT_FILENO, version_text(program.id), 0);
    case RunKind::usage_error:
      write_and_exit(STDERR_FILENO,
                     std::string(program.id.name) + ": " + line.error + "\n" + try_help_text(program.id),
                     2);
    case RunKind::batch:
      run_batch(program, line);
    case RunKind::dialogue:
      break;
  }
  // The dialogue takes the arguments as they were, "--" left out.
  std::vector<char*> args{argv[0]};
  // The pointers reach into line.operands, so line must outlive the call and its strings stay
  // unchanged.
  for (std::string& operand : line.operands) args.push_back(operand.data());
  args.push_back(nullptr);
  // The closing null is not counted: two operands make four entries and a count of 3.
  run_program(program, static_cast<int>(args.size() - 1), args.data());
}
