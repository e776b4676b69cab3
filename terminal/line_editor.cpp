// read_line: the line editor on a terminal (Tab completes file names),
// plain lines from a script.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/base/messages.hpp"
#include "core/base/number.hpp"
#include "core/text/text_bytes.hpp"
#include "terminal/console.hpp"
#include "terminal/editline_library.hpp"
#include "terminal/keyboard.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"

namespace {

struct LineEditor {
  bool locale_known = false;                 // its encoding is known, once per run
  bool usable = false;                       // it is UTF-8: the editor passes every byte typed
  bool ready = false;                        // initialised, once per run
  bool settings_known = false;               // its terminal settings were taken this line
  termios normal_line_mode{};                // line_mode outside the editor
  const EditlineLibrary* library = nullptr;  // loaded with the locale's check: null, none
};

LineEditor editor;

// The editor's keys: first those typed ahead in raw mode, then the terminal.
int editor_getc(FILE*) {
  if (!editor.settings_known) {
    // The editor has set the terminal up by now: a resume after Ctrl-Z
    // must give it these settings, not the plain line mode.
    termios t;
    if (tcgetattr(terminal.keys_fd, &t) == 0) set_line_mode(t);
    editor.settings_known = true;
  }
  // The editor takes what this returns as one character, so a multibyte
  // character is gathered whole.
  std::mbstate_t state{};
  for (;;) {
    unsigned char c;
    if (int typed_ahead = take_read_ahead(); typed_ahead >= 0) {
      c = static_cast<unsigned char>(typed_ahead);
    } else {
      if (wait_for_input(-1) == Woken::resume) {
        editor.library->rl_forced_update_display();  // the shell wrote over the line while stopped
        continue;
      }
      ssize_t n = ::read(terminal.keys_fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      // The editor reads single bytes: nothing, or EIO, only after a hang-up.
      if (n == 0 || (n < 0 && errno == EIO)) end_on_hangup();
      if (n != 1) return EOF;
    }
    // The line holds something now: a run ended here starts a new line.
    assume_column(1);
    char byte = static_cast<char>(c);
    wchar_t wide;
    size_t r = std::mbrtowc(&wide, &byte, 1, &state);
    if (r == static_cast<size_t>(-2)) continue;  // more bytes to come
    if (r == static_cast<size_t>(-1)) return c;  // not in the locale's encoding
    return static_cast<int>(wide);
  }
}

// The name typed, with a leading "~/" taken as the home directory.
std::string home_name(const char* typed) {
  const char* home = std::getenv("HOME");
  if (typed[0] != '~' || typed[1] != '/' || home == nullptr || home[0] == '\0') return typed;
  return std::string(home) + (typed + 1);
}

// Tab: the whole line is one file name, completed as it is on disk. The
// editor's own completion would quote it with backslashes, and the name
// would then be opened with them.
char** complete_name(const char* text, int, int) {
  std::string name = home_name(text);
  const EditlineLibrary& e = *editor.library;
  char** matches = e.rl_completion_matches(name.c_str(), e.rl_filename_completion_function);
  if (matches == nullptr) return nullptr;
  bool from_home = name != text;
  size_t home = name.size() + 1 - std::strlen(text);  // the part that stands for "~"
  for (char** m = matches; *m != nullptr; ++m) {
    std::string match = from_home ? "~" : "";
    match += from_home ? *m + home : *m;
    bool single = matches[1] != nullptr && matches[2] == nullptr;
    struct stat st;
    if (single && stat(*m, &st) == 0 && S_ISDIR(st.st_mode)) match += '/';
    if (match != *m) {
      std::free(*m);
      *m = strdup(match.c_str());
    }
  }
  return matches;
}

// The editor works in wide characters: in an encoding other than UTF-8 (the
// locale is the user's from the start) a byte it cannot convert would be
// lost from the name.
bool editor_usable() {
  if (!editor.locale_known) {
    editor.locale_known = true;
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
      editor.library = editline_library();
      // Lines are still read, as the terminal edits them: the note says why.
      if (editor.library == nullptr) print_note(message::kNoLineEditor, TANGLE_EDITLINE_SONAME);
    }
    editor.usable = editor.library != nullptr;
  }
  return editor.usable;
}

// The editor's start-up, once, in line mode (it edits only where the
// terminal echoes). An unknown TERM makes it print a warning, which must not
// land on the screen.
void start_editor() {
  editor.ready = true;
  const EditlineLibrary& e = *editor.library;
  *e.rl_catch_signals = 0;  // our handlers restore the terminal and end the run
  *e.rl_catch_sigwinch = 0;
  *e.rl_getc_function = editor_getc;
  // The editor takes its terminal's settings from its input stream.
  if (terminal.keys_fd != STDIN_FILENO) *e.rl_instream = fdopen(terminal.keys_fd, "r");
  *e.rl_attempted_completion_function = complete_name;
  *e.rl_basic_word_break_characters = "";  // a name may hold blanks
  *e.rl_completion_append_character = 0;   // a file name ends where it is completed
  int saved_errors = dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) dup2(null, STDERR_FILENO);
  e.rl_initialize();
  if (saved_errors >= 0) dup2(saved_errors, STDERR_FILENO);
  for (int fd : {saved_errors, null})
    if (fd >= 0) ::close(fd);
}

bool read_edited_line(std::string& line) {
  // The line editor (Tab completes file names) sends its own cursor and
  // erase sequences, taken from the terminal's description.
  flush_output();
  set_mode(kLineMode);  // the editor derives its settings from the line mode
  if (!editor.ready) start_editor();
  editor.normal_line_mode = terminal.line_mode;
  editor.settings_known = false;
  char* text = editor.library->readline("");  // the caller has printed the prompt
  set_line_mode(editor.normal_line_mode);
  set_mode(kRawMode);
  assume_column(0);
  if (text == nullptr) {  // end of input (Ctrl-D on an empty line)
    put_char('\n');
    flush_output();
    return false;
  }
  line = text;
  std::free(text);
  return true;
}

// The terminal's own line editing, byte for byte, where the editor cannot
// be used. Keys typed ahead in raw mode come first; they are shown as taken.
bool read_terminal_line(std::string& line) {
  flush_output();
  while (fill_keys(false)) {
  }
  size_t typed_ahead = read_ahead_size();  // not echoed yet
  set_mode(kLineMode);
  assume_column(1);  // the terminal echoes the line where we cannot follow it
  bool got = false, ended = false;
  for (int b; !ended && (b = take_byte(true)) >= 0;) {
    char c = static_cast<char>(b);
    got = true;
    ended = c == '\r' || c == '\n';
    if (!ended) line += c;
    if (typed_ahead > 0) {
      --typed_ahead;
      put_char(ended ? '\n' : c);
    }
  }
  if (!got) put_char('\n');  // Ctrl-D on an empty line
  flush_output();
  set_mode(kRawMode);
  assume_column(0);
  return got;
}

// A script's line: up to LF, CR or CR LF; echoed so transcripts show it,
// unless it is a secret.
bool read_plain_line(std::string& line, bool shown = true) {
  flush_output();
  bool got = false;
  for (int k; (k = take_key(true)) >= 0;) {
    got = true;
    if (k == kReturn) break;
    line += static_cast<char>(k);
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
  if (!terminal.keys_from_tty) return read_plain_line(line);
  return editor_usable() ? read_edited_line(line) : read_terminal_line(line);
}

bool read_file_name(std::string& name) {
  if (!read_line(name)) return false;
  if (terminal.keys_from_tty) name = home_name(name.c_str());
  return true;
}

int read_number(int16_t& value) {
  std::string line;
  if (!read_line(line)) return -1;
  return parse_number(line, value) ? 1 : 0;
}

int read_secret_number(std::string_view prompt, int16_t& value) {
  std::string line;
  if (!terminal.keys_from_tty) {
    // A script may rely on a line with no digit being key 0.
    print_formatted(prompt);
    if (!read_plain_line(line, false)) return -1;
    return parse_number(line, value) ? 1 : 0;
  }
  // A mistyped key is never seen: what is not a number is asked again.
  for (;;) {
    if (!read_hidden_line(
            terminal.keys_fd, [&] { print_formatted(prompt); }, line))
      return -1;
    if (parse_typed_number(line, value)) return 1;
    print_formatted(message::kKeyIsWholeNumber);
    put_char('\n');
  }
}
