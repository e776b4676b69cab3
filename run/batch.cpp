#include "run/batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/base/messages.hpp"
#include "core/io/descriptors.hpp"
#include "core/io/input_stream.hpp"
#include "core/io/output_stream.hpp"
#include "run/session.hpp"
#include "run/shared_options.hpp"
#include "terminal/console.hpp"

namespace {

// Ends a run that cannot go on as asked, before anything is written.
[[noreturn]] void refuse(std::string_view message) { console_abort(message, 2); }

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

// The most bytes the input on fd can hold from where it stands: a regular
// file's size, anything else unbounded.
uint64_t most_text(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return UINT64_MAX;
  return static_cast<uint64_t>(st.st_size);
}

// The file open on fd is the key file.
bool is_key_file(int fd, const KeyFile& key) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == key.device && st.st_ino == key.inode;
}

// A key file that is also the input: its text starts right after the key's line.
void skip_key_line(Session& s, const KeyFile& key) {
  if (!is_key_file(s.input_stream.fd(), key)) return;
  if (!key.regular)
    s.input_stream.read_ahead(key.read_ahead);
  else if (lseek(s.input_stream.fd(), key.text_start, SEEK_SET) < 0)
    fail_run(message::kCannotRead, s.input_name, reason(errno));
}

// An output named by one of the names of the program's own descriptor fd
// (/dev/stderr, /dev/fd/2 …): written through a copy of it, where it stands,
// and never emptied, as standard output is. False when the name is another.
bool adopt_own_descriptor(OutputStream& out, const std::string& name, int fd) {
  if (!names_own_descriptor(name, fd)) return false;
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) fail_run(message::kCantOpenOutput, name, reason(errno));
  out.adopt(copy);
  return true;
}

}  // namespace

bool name_batch_input(Session& s, const std::vector<std::string>& operands) {
  bool from_stdin = operands.empty() || operands[0] == "-";
  s.input_from_file = true;
  s.input_name = from_stdin ? message::kStandardInput : operands[0];
  return from_stdin;
}

void open_batch_input(Session& s, bool from_stdin) {
  if (from_stdin)
    s.input_stream.adopt(STDIN_FILENO);
  else
    open_input(s);
}

namespace {

// Where the operands send the result: OUTPUT, or standard output when it is
// absent or "-" or one of standard output's own names.
bool names_standard_output(const std::vector<std::string>& operands) {
  return operands.size() < 2 || operands[1] == "-" || names_own_descriptor(operands[1], STDOUT_FILENO);
}

// The output as the session names it: standard output adopted where it
// stands, standard error's own names written through it, else the file.
void open_batch_output(Session& s, bool to_stdout) {
  if (to_stdout)
    s.output_stream.adopt(STDOUT_FILENO);
  else if (!adopt_own_descriptor(s.output_stream, s.output_name, STDERR_FILENO))
    open_output(s);
}

}  // namespace

void open_batch_streams(Session& s, const std::string& queue, bool to_stdout, bool from_stdin,
                        const std::optional<AnswerKey>& answer_key, const std::optional<KeyFile>& key_file,
                        const std::function<void()>& before_emptying) {
  if (s.output_to_file) {
    open_batch_output(s, to_stdout);
    // Written over, the key would be lost with the only means to decode.
    if (key_file && key_file->regular && is_key_file(s.output_stream.fd(), *key_file))
      fail_run(message::kKeyFileIsOutput);
  }
  if (s.output_to_printer) {
    s.spooler.use_queue(queue);
    open_printer(s);
  }
  open_batch_input(s, from_stdin);
  check_not_output(s, s.input_stream.fd());
  if (key_file) skip_key_line(s, *key_file);

  OutputStream& key = s.answer_stream;
  const std::string& name = s.answer_name;
  if (answer_key) {
    s.answer_name = answer_key->file;
    // Standard output or error by a name of theirs: written where they stand.
    if (!adopt_own_descriptor(key, name, STDOUT_FILENO) && !adopt_own_descriptor(key, name, STDERR_FILENO) &&
        !key.open_file(name))
      fail_run(message::kCantOpenOutput, name, reason(key.error()));
    if (same_regular_file(key.fd(), s.input_stream.fd())) fail_run(message::kAnswerKeyIsInput);
    if (s.output_to_file && same_regular_file(key.fd(), s.output_stream.fd())) fail_run(message::kAnswerKeyIsOutput);
  }
  if (before_emptying) before_emptying();
  begin_output(s);
  if (answer_key) {
    if (!key.truncate()) fail_run(message::kCannotWrite, name, reason(key.error()));
    key.write(answer_key->text);
    if (!key.close()) fail_run(message::kCannotWrite, name, reason(key.error()));
  }
}

namespace {

// Opens a mode's session (the input, and the output when the mode writes a
// result) and runs the mode in it.
[[noreturn]] void run_mode(const Program& program, const CommandLine& line, const Mode& mode, Session& s,
                           bool stdout_closed) {
  const std::vector<std::string>& operands = line.operands;
  bool from_stdin = name_batch_input(s, operands);
  bool to_stdout = names_standard_output(operands);
  s.output_to_file = mode.stdout_closed != nullptr;
  s.output_name = to_stdout ? message::kStandardOutput : operands[1];
  s.file_end_marker = false;
  if (s.output_to_file) {
    if (to_stdout && stdout_closed) refuse(mode.stdout_closed);
    open_batch_output(s, to_stdout);
  }
  open_batch_input(s, from_stdin);
  check_not_output(s, s.input_stream.fd());
  // The mode begins its output once it has a result: a text that gives
  // none, or a run ended while it reads, empties nothing.
  mode.run(program, line, s);
  std::abort();  // a mode ends the process
}

}  // namespace

void run_batch(const Program& program, const CommandLine& line) {
  // Known before a closed one is opened on /dev/null.
  bool stdout_closed = fcntl(STDOUT_FILENO, F_GETFD) < 0;
  open_standard_streams();
  console_open_batch(program.id.name);
  Session& s = start_session({});  // nothing is echoed
  for (const Mode& mode : program.modes)
    if (line.has(mode.option)) run_mode(program, line, mode, s, stdout_closed);

  const SharedOptions shared = shared_options(line);
  const std::vector<std::string>& operands = line.operands;
  bool from_stdin = name_batch_input(s, operands);
  bool to_stdout = names_standard_output(operands);
  s.output_to_printer = shared.print;
  s.output_to_file = operands.size() == 2 || !shared.print;  // -p alone: the printer only
  s.output_name = to_stdout ? message::kStandardOutput : operands[1];
  s.file_end_marker = !shared.unix_text;
  // Refused before a key is asked or a seed shown.
  if (s.output_to_file && to_stdout && stdout_closed) refuse(message::kStdoutClosed);
  bool may_show = shared.unix_text && program.unix_text_is_printable;
  if (s.output_to_file && !may_show && is_terminal(to_stdout ? std::string() : s.output_name))
    refuse(message::kNeverToTerminal);

  RandomGenerator rng;
  LineCoding coding = program.batch_step(line, rng);
  if (!coding.word.empty()) s.coded_word = coding.word;
  if (coding.whole_result) {
    s.file_end_marker = false;
    ResultWriter result;
    open_batch_streams(s, shared.queue.value_or(""), to_stdout, from_stdin, coding.answer_key, coding.key_file,
                       [&] { result = coding.whole_result(s); });
    result([&s](std::string_view piece) { write_result(s, piece); });
    finish_outputs(s);
    if (coding.verdict) print_formatted("%s\n", coding.verdict().c_str());
    end_well(s);
  }
  if (shared.unix_text) use_unix_line_ends(coding.code);
  open_batch_streams(s, shared.queue.value_or(""), to_stdout, from_stdin, coding.answer_key, coding.key_file);
  prepare_coding(coding.code, chosen_coding_path(), most_text(s.input_stream.fd()));

  write_file_text(s, coding.code, coding.also_written);
  finish_outputs(s);
  if (coding.verdict) print_formatted("%s\n", coding.verdict().c_str());
  end_well(s);
}
