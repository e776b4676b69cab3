#include "flow.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "console.hpp"
#include "line_reader.hpp"
#include "screens.hpp"
#include "session.hpp"
#include "streams.hpp"

namespace {

Session* active = nullptr;  // for the abort hook

// Any abort or ending signal: the output file keeps what it was handed; the
// printer's job is never handed over, or its hand-over is stopped.
void on_abort() {
  if (!active) return;
  active->spooler.stop();
  if (active->output_stream.is_open() && !active->output_stream.failed()) active->output_stream.close();
}

std::string filled(std::string_view format, std::string_view name) {
  std::string text(format);
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

Session& start_session() {
  static Session session;
  active = &session;
  console_set_abort_hook(on_abort);
  return session;
}

std::string reason(int error) {
  if (error == 0) return {};
  std::string text = "(";
  text += std::strerror(error);
  return text += ')';
}

void abort_with(std::string_view format, std::string_view name, std::string_view why) {
  std::string message = filled(format, name);
  if (!why.empty()) (message += '\n') += why;
  if (active && active->output_begun && !active->output_whole)
    (message += '\n') += filled("%s holds only the text before the failure.", active->output_name);
  console_abort(message);
}

void check_write(const OutputStream& stream, std::string_view name) {
  if (stream.failed()) abort_with("Cannot write to %s!!  Program aborted.", name, reason(stream.error()));
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_regular_file(int a, int b) {
  struct stat a_st, b_st;
  return fstat(a, &a_st) == 0 && fstat(b, &b_st) == 0 && S_ISREG(a_st.st_mode) &&
         S_ISREG(b_st.st_mode) && same_file(a_st, b_st);
}

void open_output(Session& s) {
  // Opened as it is: it is emptied only once every open has succeeded.
  if (!s.output_stream.open_file(s.output_name))
    abort_with("Can't open %s!!  Program aborted.", s.output_name, reason(s.output_stream.error()));
}

void open_printer(Session& s) {
  if (!s.spooler.find()) abort_with("Printer is not ready!!  Program aborted.", {}, s.spooler.complaint());
  if (!s.printer_stream.open_spool())
    abort_with("Printer is not ready!!  Program aborted.", {}, reason(s.printer_stream.error()));
}

void open_input(Session& s) {
  if (!s.input_stream.open(s.input_name))
    abort_with("Cannot open %s!!  Program aborted.", s.input_name, reason(s.input_stream.error()));
}

void check_not_output(const Session& s, int fd) {
  if (s.output_to_file && same_regular_file(fd, s.output_stream.fd()))
    abort_with("Input and output are the same file!!  Program aborted.");
}

void begin_output(Session& s) {
  if (!s.output_to_file) return;
  if (!s.output_stream.empty())
    abort_with("Cannot write to %s!!  Program aborted.", s.output_name, reason(s.output_stream.error()));
  s.output_begun = true;
}

namespace {

// The input is opened; nothing is emptied until it is known to be safe.
void check_input(const Session& s) {
  struct stat in_st, keys_st;
  if (fstat(s.input_stream.fd(), &in_st) != 0) return;
  if (fstat(STDIN_FILENO, &keys_st) == 0 && same_file(in_st, keys_st))
    abort_with("The input file is the keyboard input!!  Program aborted.");
  check_not_output(s, s.input_stream.fd());
}

void read_name(std::string& name) {
  if (!read_line(name)) keyboard_ended();
}

void settle(Session& s, const Program& program, std::string_view word, int argc, char** argv) {
  if (argc >= 3) {
    s.output_name = argv[2];
    s.output_to_file = true;
  } else if (answer_is(ask(program.texts.output_question, word), 'Y')) {
    s.output_to_file = true;
    print_formatted("Enter a file name (including path, if needed)\n");
    print_formatted(program.texts.receive_line);
    read_name(s.output_name);
  }

  if (s.output_to_file) {
    open_output(s);
    if (answer_is(ask(program.texts.print_question, word), 'Y')) s.output_to_printer = true;
  } else {
    s.output_to_printer = true;
  }

  if (s.output_to_printer) open_printer(s);

  if (argc >= 2) {
    s.input_name = argv[1];
    s.input_from_file = true;
  } else if (answer_is(ask("Do you want to enter text from a file (F) or the keyboard (K)? ", word),
                       'F')) {
    s.input_from_file = true;
    print_formatted("Enter the filename (including path, if needed)\n");
    print_formatted("of the input file.\n");
    read_name(s.input_name);
  }

  if (s.input_from_file) {
    open_input(s);
    check_input(s);
  }
  begin_output(s);
}

}  // namespace

bool read_file_text(Session& s, std::string_view& text, bool echo) {
  bool got = next_file_lines(s.input_stream, s.file_line);
  if (echo) put_text(s.file_line.echo);
  if (!got) {
    if (s.input_stream.read_failed())
      abort_with("Cannot read %s!!  Program aborted.", s.input_name, reason(s.input_stream.error()));
    return false;
  }
  if (echo) put_char('\n');
  text = s.file_line.text;
  return true;
}

namespace {

// One typed line, echoed as it is typed. False at the end of the keys.
bool read_key_text(std::string& line) {
  if (!collect_line([] { return read_key_echo(); }, [](char) {}, line)) return false;
  put_char('\n');
  return true;
}

// The next text to translate: file lines, or one typed line kept in typed.
bool read_text(Session& s, std::string& typed, std::string_view& text) {
  if (s.input_from_file) return read_file_text(s, text, true);
  if (!read_key_text(typed)) return false;
  text = typed;
  return true;
}

// The file gets each piece before the printer. Pieces stay small while both
// are written, so that when one output fails the other has been handed about
// as much as a byte-by-byte pass would have given it.
void write_line(Session& s, std::string_view bytes) {
  constexpr size_t kPiece = 4096;
  while (!bytes.empty()) {
    std::string_view piece = s.output_to_file && s.output_to_printer ? bytes.substr(0, kPiece) : bytes;
    bytes.remove_prefix(piece.size());
    if (s.output_to_file) {
      s.output_stream.write(piece);
      check_write(s.output_stream, s.output_name);
    }
    if (s.output_to_printer) {
      s.printer_stream.write(piece);
      check_write(s.printer_stream, "printer");
    }
  }
}

}  // namespace

// A single output gets the coded text straight into its buffer.
void write_text(Session& s, const LineCode& code, std::string_view text) {
  s.any_line = true;
  size_t room = coded_room(text.size());
  if (s.output_to_file && s.output_to_printer) {
    if (s.coded.size() < room) s.coded.resize(room);
    write_line(s, {s.coded.data(), code_lines(code, text, s.coded.data())});
    return;
  }
  OutputStream& out = s.output_to_file ? s.output_stream : s.printer_stream;
  out.commit(code_lines(code, text, out.room(room)));
  check_write(out, s.output_to_file ? std::string_view(s.output_name) : "printer");
}

void finish(Session& s) {
  if (s.output_to_file) {
    if (s.file_end_marker) s.output_stream.put(26);
    if (!s.output_stream.close())
      abort_with("Cannot write to %s!!  Program aborted.", s.output_name, reason(s.output_stream.error()));
    s.output_whole = true;
  }
  // The job goes to the spooler whole or not at all; with no line it would be a blank page.
  if (s.output_to_printer && s.any_line) {
    s.printer_stream.put(12);
    s.printer_stream.deliver();
    check_write(s.printer_stream, "printer");
    console_hand_over();  // Ctrl-C and Ctrl-\ reach the spooler and us while it works
    if (!s.spooler.print(s.printer_stream.fd()))
      abort_with("Cannot write to %s!!  Program aborted.", "printer", s.spooler.complaint());
  }
  console_exit(0);
}

int ask(std::string_view question, std::string_view word) {
  print_formatted(question, word);
  int key = read_key_echo();
  if (key == kKeysEnded) keyboard_ended();  // a typed Ctrl-Z is an answer; the end of keys is not
  print_formatted("\n");
  return key;
}

bool answer_is(int key, char capital) { return key == capital || key == capital + ('a' - 'A'); }

void run_program(Program& program, int argc, char** argv) {
  // Before anything is opened: no file may become the console.
  if (int error = open_missing_standard_streams())
    abort_with("Cannot open %s!!  Program aborted.", "/dev/null", reason(error));
  console_open();
  Session& session = start_session();

  RandomGenerator rng;
  show_notice_page();
  show_start_page(rng);
  program.seed_and_build(rng);
  std::string_view word = program.ask_mode();
  build_pairs(program.code);  // the code is final now: two bytes a look-up from here on
  settle(session, program, word, argc, argv);

  // Lines are coded and written a run at a time: the outputs get the same
  // bytes in the same order, in fewer and larger pieces.
  std::string typed;
  std::string_view text;
  while (read_text(session, typed, text)) write_text(session, program.code, text);
  finish(session);
}
