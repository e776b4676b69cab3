#include "batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console.hpp"
#include "session.hpp"

namespace {

// The files the operands name. An empty name is a standard stream.
struct Plan {
  std::string input;   // INPUT, or empty for standard input
  std::string output;  // OUTPUT, or empty for standard output
};

// Ends a run that cannot go on as asked, before anything is written.
[[noreturn]] void refuse(std::string_view message) { console_abort(message, 2); }

constexpr char kNoTerminal[] =
    "The result never goes to a terminal: name a file or redirect.";

// The output is a terminal. Only a character device is opened to see: opening
// a FIFO to write would wait for a reader.
bool is_terminal(const std::string& name) {
  if (name.empty()) return isatty(STDOUT_FILENO);
  struct stat st;
  if (stat(name.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  bool terminal = fd >= 0 && isatty(fd);
  if (fd >= 0) close(fd);
  return terminal;
}

// The file behind a name, or behind the standard stream fd for an empty name.
bool file_of(const std::string& name, int fd, struct stat& st) {
  return name.empty() ? fstat(fd, &st) == 0 : stat(name.c_str(), &st) == 0;
}

// Refuses, while nothing is emptied yet, a file to write that is another of the run's files.
void refuse_same(const std::string& written, int written_fd, const std::string& other, int other_fd,
                 std::string_view message = "Input and output are the same file!!  Program aborted.") {
  struct stat a, b;
  if (file_of(written, written_fd, a) && file_of(other, other_fd, b) && same_regular_file(a, b))
    abort_with(message);
}

// Every stream the run writes and reads, in the dialogue's order and under its
// messages: the output, the printer, the input; then the answer key, written whole.
void open_streams(Session& s, const Plan& plan, const CommandLine& line, const Program& program) {
  if (s.output_to_file) {
    refuse_same(plan.output, STDOUT_FILENO, plan.input, STDIN_FILENO);
    if (plan.output.empty()) {
      s.output_stream.adopt(STDOUT_FILENO);
    } else {
      if (!s.output_stream.open_file(plan.output))
        abort_with("Can't open %s!!  Program aborted.", s.output_name);
    }
  }
  if (s.output_to_printer && !s.printer_stream.open_printer(line.queue.value_or("")))
    abort_with("Printer is not ready!!  Program aborted.");
  if (plan.input.empty()) {
    s.input_stream.adopt(STDIN_FILENO);
  } else if (!s.input_stream.open(plan.input)) {
    abort_with("Cannot open %s!!  Program aborted.", s.input_name);
  }
  if (!line.answer_key) return;
  const std::string& name = *line.answer_key;
  refuse_same(name, -1, plan.input, STDIN_FILENO);
  if (s.output_to_file)
    refuse_same(name, -1, plan.output, STDOUT_FILENO,
                "The answer key and the output are the same file!!  Program aborted.");
  OutputStream key;
  if (!key.open_file(name)) abort_with("Can't open %s!!  Program aborted.", name);
  key.write(program.answer_key());
  if (!key.close()) abort_with("Cannot write to %s!!  Program aborted.", name);
}

}  // namespace

void run_batch(Program& program, const CommandLine& line) {
  // Known before anything is opened, which could take its place.
  bool stdout_closed = fcntl(STDOUT_FILENO, F_GETFD) < 0;
  console_open_batch(program.id.name);
  Session& s = start_session();

  const std::vector<std::string>& operands = line.operands;
  Plan plan;
  if (!operands.empty() && operands[0] != "-") plan.input = operands[0];
  if (operands.size() == 2 && operands[1] != "-") plan.output = operands[1];
  s.input_from_file = true;
  s.input_name = plan.input.empty() ? "standard input" : plan.input;
  s.output_to_printer = line.print;
  s.output_to_file = operands.size() == 2 || !line.print;  // -p alone: the printer only
  s.output_name = plan.output.empty() ? "standard output" : plan.output;
  s.file_end_marker = !line.unix_text;
  // Refused before a key is asked or a seed shown.
  if (s.output_to_file && plan.output.empty() && stdout_closed)
    refuse("Standard output is closed: give an output file.");
  if (s.output_to_file && is_terminal(plan.output)) refuse(kNoTerminal);

  RandomGenerator rng;
  program.seed_from_command_line(line, rng);
  if (line.unix_text) use_unix_line_ends(program.code);
  build_pairs(program.code);
  open_streams(s, plan, line, program);

  std::string_view text;
  while (read_file_text(s, text, false)) write_text(s, program.code, text);
  finish(s);
}
