#include "flow.hpp"

#include <sys/stat.h>

#include <vector>

#include "console.hpp"
#include "line_reader.hpp"
#include "screens.hpp"
#include "streams.hpp"

namespace {

struct Session {
  bool output_to_file = false;     // the result goes to output_stream
  bool output_to_printer = false;  // the result goes to printer_stream
  bool input_from_file = false;    // the text comes from input_stream, else the keyboard
  std::string output_name;         // as given or typed, any length
  std::string input_name;
  OutputStream output_stream;
  OutputStream printer_stream;
  InputStream input_stream;
  FileLine file_line;              // the input file's current line
  std::vector<char> coded;         // the coded text, while both outputs take it in turns
};

Session* active = nullptr;  // for the abort hook

// Whatever an abort cuts short, a healthy output keeps what it was handed.
void deliver_outputs() {
  if (!active) return;
  for (OutputStream* s : {&active->output_stream, &active->printer_stream})
    if (s->is_open() && !s->failed()) s->close();
}

[[noreturn]] void abort_with(std::string_view format, std::string_view name = {}) {
  std::string message(format);
  size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, name);
  console_abort(message);
}

void check_write(const OutputStream& stream, std::string_view name) {
  console_check_signal();  // a long run with no key read ends here on Ctrl-C
  if (stream.failed()) abort_with("Cannot write to %s!!  Program aborted.", name);
}

bool same_regular_file(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    // An input named on the command line is known before the output is
    // emptied: refuse then, while the text is still intact.
    struct stat in_st, out_st;
    if (argc >= 2 && stat(argv[1], &in_st) == 0 && stat(s.output_name.c_str(), &out_st) == 0 &&
        same_regular_file(in_st, out_st))
      abort_with("Input and output are the same file!!  Program aborted.");
    if (!s.output_stream.open_file(s.output_name))
      abort_with("Can't open %s!!  Program aborted.", s.output_name);
    if (answer_is(ask(program.texts.print_question, word), 'Y')) s.output_to_printer = true;
  } else {
    s.output_to_printer = true;
  }

  if (s.output_to_printer && !s.printer_stream.open_printer())
    abort_with("Printer is not ready!!  Program aborted.");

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
    if (!s.input_stream.open(s.input_name))
      abort_with("Cannot open %s!!  Program aborted.", s.input_name);
    struct stat in_st, out_st;
    if (s.output_to_file && fstat(s.input_stream.fd(), &in_st) == 0 &&
        fstat(s.output_stream.fd(), &out_st) == 0 && same_regular_file(in_st, out_st))
      abort_with("Input and output are the same file!!  Program aborted.");
  }
}

// The next text from the file: one line, or a run of lines joined by the LF
// after each CR. Echoed as read; false at the end of the text.
bool read_file_text(Session& s, std::string_view& text) {
  bool got = next_file_lines(s.input_stream, s.file_line);
  put_text(s.file_line.echo);
  if (!got) {
    if (s.input_stream.read_failed()) abort_with("Cannot read %s!!  Program aborted.", s.input_name);
    return false;
  }
  put_char('\n');
  text = s.file_line.text;
  return true;
}

// One typed line, echoed as it is typed. False at the end of the keys.
bool read_key_text(std::string& line) {
  if (!collect_line([] { return read_key_echo(); }, [](char) {}, line)) return false;
  put_char('\n');
  return true;
}

// The next text to translate: file lines, or one typed line kept in typed.
bool read_text(Session& s, std::string& typed, std::string_view& text) {
  if (s.input_from_file) return read_file_text(s, text);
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

// A single output gets the coded text straight into its buffer.
void write_text(Session& s, const LineCode& code, std::string_view text) {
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

[[noreturn]] void finish(Session& s) {
  if (s.output_to_file) {
    s.output_stream.put(26);
    if (!s.output_stream.close()) abort_with("Cannot write to %s!!  Program aborted.", s.output_name);
  }
  if (s.output_to_printer) {
    s.printer_stream.put(12);
    if (!s.printer_stream.close()) abort_with("Cannot write to %s!!  Program aborted.", "printer");
  }
  console_exit(0);
}

}  // namespace

int ask(std::string_view question, std::string_view word) {
  print_formatted(question, word);
  int key = read_key_echo();
  print_formatted("\n");
  return key;
}

bool answer_is(int key, char capital) { return key == capital || key == capital + ('a' - 'A'); }

void run_program(Program& program, int argc, char** argv) {
  console_open();
  static Session session;
  active = &session;
  console_set_abort_hook(deliver_outputs);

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
