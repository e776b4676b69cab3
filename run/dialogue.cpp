#include "run/dialogue.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/base/messages.hpp"
#include "core/io/input_stream.hpp"
#include "core/text/line_reader.hpp"
#include "core/text/text_bytes.hpp"
#include "run/pages.hpp"
#include "run/session.hpp"
#include "terminal/console.hpp"

namespace {

// The input is opened; nothing is emptied until it is known to be safe.
void check_input(const Session& s) {
  struct stat in_st, keys_st;
  if (fstat(s.input_stream.fd(), &in_st) != 0) return;
  if ((fstat(STDIN_FILENO, &keys_st) == 0 && same_file(in_st, keys_st)) || is_keys_terminal(s.input_stream.fd()))
    fail_run(message::kInputIsKeyboard);
  check_not_output(s, s.input_stream.fd());
}

// A person at a terminal learns which keys end the text before typing it.
void show_how_text_ends() {
  int eof = end_of_file_key();
  if (eof < 0) {
    print_formatted(message::kTextEndsAtCtrlZ);
    return;
  }
  std::string name =
      eof < 32 ? std::string("Ctrl-") + static_cast<char>(eof + 64) : std::string(1, static_cast<char>(eof));
  print_formatted(message::kTextEndsAtEither, name);
}

void read_name(std::string& name) {
  if (!read_file_name(name)) abort_keys_ended();
}

void choose_streams(Session& s, const Program& program, std::string_view word,
                    const std::vector<std::string>& operands) {
  if (operands.size() >= 2) {
    s.output_name = operands[1];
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

  if (!operands.empty()) {
    s.input_name = operands[0];
    s.input_from_file = true;
  } else if (answer_is(ask("Do you want to enter text from a file (F) or the keyboard (K)? ", word), 'F')) {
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
  if (!s.input_from_file && keys_from_terminal()) show_how_text_ends();
}

// One typed line, echoed as it is typed, then a line end unless the key
// that ended the line showed one. False at the end of the keys.
bool read_key_text(LineRules& typed, LineRun& text) {
  int last = -1;  // the line's last key; -1 when it had none
  bool got = collect_line(
      [&last] {
        int key = read_key_echo();
        if (key >= 0) last = key;
        return key;
      },
      typed);
  if (last >= 0 && last != kLineFeed) put_char('\n');
  text = {typed.line, 1};
  return got;
}

}  // namespace

int ask(std::string_view question, std::string_view word) {
  print_formatted(question, word);
  int key = read_key_echo();
  if (key == kKeysEnded) abort_keys_ended();  // a typed Ctrl-Z is an answer; the end of keys is not
  print_formatted("\n");
  return key;
}

bool answer_is(int key, char capital) { return key == capital || key == capital + ('a' - 'A'); }

void run_dialogue(const Program& program, const std::vector<std::string>& operands) {
  open_standard_streams();
  console_open();
  Session& session = start_session(put_text);

  RandomGenerator rng;
  show_notice_page();
  show_start_page(rng);
  LineCoding coding = program.dialogue_step(rng);
  if (!coding.word.empty()) session.coded_word = coding.word;
  prepare_coding(coding.code, chosen_coding_path());  // the code is final now
  choose_streams(session, program, coding.word, operands);

  // Lines are coded and written a run at a time: the outputs get the same
  // bytes in the same order, in fewer and larger pieces.
  if (session.input_from_file) {
    write_file_text(session, coding.code, coding.also_written);
  } else {
    LineRun text;
    while (read_key_text(session.typed, text)) write_text(session, coding.code, text, coding.also_written);
  }
  finish_outputs(session);
  if (!coding.end_note.empty()) print_note(coding.end_note);
  if (coding.verdict) print_note(coding.verdict());
  end_well(session);
}
