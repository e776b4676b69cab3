// read_line: the line editor on a terminal (Tab completes file names),
// plain lines from a script.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include <editline/readline.h>

#include "console.hpp"
#include "keyboard.hpp"
#include "number.hpp"
#include "screen.hpp"
#include "terminal.hpp"

namespace {

struct LineEditor {
  bool ready = false;           // initialised, once per run
  bool settings_known = false;  // its terminal settings were taken this line
  termios normal_line_mode{};   // line_mode outside the editor
};

LineEditor editor;

// The editor's keys: first those typed ahead in raw mode, then the terminal.
int editor_getc(FILE*) {
  if (!editor.settings_known) {
    // The editor has set the terminal up by now: a resume after Ctrl-Z
    // must give it these settings, not the plain line mode.
    termios t;
    if (tcgetattr(STDIN_FILENO, &t) == 0) set_line_mode(t);
    editor.settings_known = true;
  }
  // The editor takes what this returns as one character, so a multibyte
  // character is gathered whole.
  std::mbstate_t state{};
  for (;;) {
    unsigned char c;
    if (keyboard.in_pos < keyboard.in_len) {
      c = keyboard.in[keyboard.in_pos++];
    } else {
      ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1) return EOF;
    }
    char byte = static_cast<char>(c);
    wchar_t wide;
    size_t r = std::mbrtowc(&wide, &byte, 1, &state);
    if (r == static_cast<size_t>(-2)) continue;  // more bytes to come
    if (r == static_cast<size_t>(-1)) return c;  // not in the locale's encoding
    return static_cast<int>(wide);
  }
}

bool read_edited_line(std::string& line) {
  // The line editor (Tab completes file names) sends its own cursor and
  // erase sequences, taken from the terminal's description.
  flush_output();
  set_mode(kLineMode);  // the editor derives its settings from the line mode
  if (!editor.ready) {
    setlocale(LC_CTYPE, "");  // the editor takes non-ASCII names in the user's encoding
    rl_catch_signals = 0;  // our handlers restore the terminal and end the run
    rl_catch_sigwinch = 0;
    rl_getc_function = editor_getc;
    rl_completion_append_character = 0;  // a file name ends where it is completed
    rl_initialize();
    editor.ready = true;
  }
  editor.normal_line_mode = terminal.line_mode;
  editor.settings_known = false;
  char* text = readline("");  // the caller has printed the prompt
  set_line_mode(editor.normal_line_mode);
  set_mode(kRawMode);
  screen.column = 0;
  if (text == nullptr) {  // end of input (Ctrl-D on an empty line)
    put_char('\n');
    flush_output();
    return false;
  }
  line = text;
  std::free(text);
  return true;
}

// A script's line: up to LF, CR or CR LF; echoed so transcripts show it,
// unless it is a secret.
bool read_plain_line(std::string& line, bool shown = true) {
  flush_output();
  bool got = false;
  for (;;) {
    if (!have_byte(true)) break;
    char c = static_cast<char>(keyboard.in[keyboard.in_pos++]);
    bool after_cr = keyboard.skip_lf;
    keyboard.skip_lf = false;
    if (c == '\n' && after_cr) continue;  // the LF of a CR LF that ended the last key
    got = true;
    if (c == '\n') break;
    if (c == '\r') {
      keyboard.skip_lf = true;
      break;
    }
    line += c;
  }
  if (got && shown) {
    put_text(line);
    put_char('\n');
  }
  return got;
}

}  // namespace

bool read_line(std::string& line) {
  line.clear();
  return terminal.keys_from_tty ? read_edited_line(line) : read_plain_line(line);
}

int read_number(int16_t& value) {
  std::string line;
  if (!read_line(line)) return -1;
  return parse_number(line, value) ? 1 : 0;
}

int read_secret_number(std::string_view prompt, int16_t& value) {
  std::string line;
  bool got;
  if (terminal.keys_from_tty) {
    got = read_hidden_line(STDIN_FILENO, [&] { print_formatted(prompt); }, line);
  } else {
    print_formatted(prompt);
    got = read_plain_line(line, false);
  }
  if (!got) return -1;
  return parse_number(line, value) ? 1 : 0;
}
