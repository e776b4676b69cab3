// The terminal layer. Standard input and output are the console; either may
// be a terminal or a pipe/file, and each side is handled on its own.
//
// Every control sequence this program sends, all ECMA-48/VT100:
//   ESC [ r ; c H        cursor position (1-based)
//   ESC [ 0 ; fg ; bg m  colour of the PC attribute (fg 30-37/90-97, bg 40-47)
//   ESC [ 0 m            default colours (at exit)
//   ESC [ 3 SP q         blinking underline cursor (show_cursor)
//   ESC [ 0 SP q         the terminal's usual cursor shape (at exit, on suspend)
//   ESC [ ? 25 h         cursor visible (at exit, on suspend)
//   ESC [ 1 ; 25 r       scroll region of 25 rows, only on taller terminals
//   ESC [ r              whole-screen scroll region (at exit, on suspend)
//   ESC 7, ESC 8         save and restore the cursor around a scroll region change
//   ESC [ H              cursor home (after clear_screen)
// The line editor of read_line (file names, the key number) sends its own
// cursor and erase sequences, taken from the terminal's description.
// Text that comes from outside (echo of input) never carries control bytes to
// the terminal: they are shown in caret notation.
#include "console.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <ctime>
#include <cwchar>

#include <editline/readline.h>

#include "number.hpp"

namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kNoKey = -2;  // internal: nothing waiting
constexpr size_t kFlushSize = 1 << 16;
constexpr long kFrameNanos = 16'000'000;  // gathered screen output waits at most this long

constexpr char kRestoreSequence[] = "\033[0m\033[0 q\033[?25h";
// Setting a scroll region homes the cursor: keep it where the text ended.
constexpr char kUnlimitScroll[] = "\0337\033[r\0338";

struct Console {
  bool keys_from_tty = false;    // stdin is a terminal: raw keys, escape sequences
  bool screen_on_tty = false;    // stdout is a terminal: control sequences allowed
  termios original{};            // settings found at start, given back at every exit
  termios raw_mode{};            // single keys: no echo, no line editing, no signal keys
  termios line_mode{};           // read_line: the terminal's own editing and echo
  volatile sig_atomic_t mode = 0;  // 0 original, 1 raw, 2 line: what to reapply on resume
  volatile sig_atomic_t cursor_shaped = 0;   // show_cursor changed the shape
  volatile sig_atomic_t scroll_limited = 0;  // a 25-row scroll region is set
  volatile sig_atomic_t resized = 1;         // the size must be queried again
  volatile sig_atomic_t colour_lost = 0;     // a resume reset the colours
  int rows = kScreenRows;        // the terminal's size, for clipping
  int columns = kScreenColumns;
  int attribute = -1;            // the attribute last sent; -1 when unknown
  long long column = 0;          // teletype column, for line starts and wrapping; a line may be huge
  std::string out;               // gathered output, written in one call
  timespec last_flush{};         // when out was last written
  int key_slot = 0;              // the polled key not yet read; 0 when empty
  unsigned char in[4096];        // bytes read from standard input, not yet taken
  size_t in_pos = 0, in_len = 0;
  bool in_eof = false;           // standard input has ended
  bool skip_lf = false;          // a CR was taken: an LF right after it is the same Enter
  std::string utf8;              // echo: an incomplete UTF-8 sequence held back
  size_t utf8_need = 0;          // bytes the held sequence still lacks
  void (*abort_hook)() = nullptr;
};

Console con;

// ---- output ------------------------------------------------------------

// What is gathered, then text: one call, and text is not copied.
void flush_output_and(std::string_view text) {
  iovec parts[2] = {{con.out.data(), con.out.size()}, {const_cast<char*>(text.data()), text.size()}};
  iovec* next = parts;
  int count = 2;
  while (count > 0) {
    if (next->iov_len == 0) {
      ++next;
      --count;
      continue;
    }
    ssize_t n = ::writev(STDOUT_FILENO, next, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the console has no failure path; a closed one loses text
    size_t done = static_cast<size_t>(n);
    for (; count > 0 && done >= next->iov_len; ++next, --count) done -= next->iov_len;
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
  con.out.clear();
  clock_gettime(CLOCK_MONOTONIC, &con.last_flush);
}

void flush_output() { flush_output_and({}); }

void flush_if_full() {
  if (con.out.size() >= kFlushSize) flush_output();
}

void flush_if_frame_due() {
  if (con.out.empty()) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long elapsed = (now.tv_sec - con.last_flush.tv_sec) * 1'000'000'000L +
                 (now.tv_nsec - con.last_flush.tv_nsec);
  if (elapsed >= kFrameNanos || con.out.size() >= kFlushSize) flush_output();
}

void append_number(int n) {
  char digits[12];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  con.out.append(digits, static_cast<size_t>(len));
}

void query_size() {
  con.resized = 0;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    con.rows = ws.ws_row;
    con.columns = ws.ws_col;
  } else {
    con.rows = kScreenRows;
    con.columns = kScreenColumns;
  }
  // On a taller terminal, teletype text scrolls within the top 25 rows only.
  if (con.rows > kScreenRows) {
    con.out += "\0337\033[1;25r\0338";
    con.scroll_limited = 1;
  } else if (con.scroll_limited) {
    con.out += kUnlimitScroll;
    con.scroll_limited = 0;
  }
}

int visible_rows() {
  if (con.resized) query_size();
  return std::min(con.rows, kScreenRows);
}

int visible_columns() {
  if (con.resized) query_size();
  return std::min(con.columns, kScreenColumns);
}

void send_attribute(int attribute) {
  if (con.colour_lost) {
    con.colour_lost = 0;
    con.attribute = -1;
  }
  if (attribute == con.attribute) return;
  // PC colour numbers run blue, green, cyan, red...; ANSI runs red, green, yellow, blue...
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  con.out += "\033[0;";
  append_number(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
  con.out += ';';
  append_number(40 + kAnsi[bg]);
  con.out += 'm';
  con.attribute = attribute;
}

void move_to(int row, int column) {
  con.out += "\033[";
  append_number(row + 1);
  con.out += ';';
  append_number(column + 1);
  con.out += 'H';
}

// Teletype text on a terminal: plain text in light grey, wrapped at column 80
// as on the PC screen even when the terminal is wider.
void tty_visible(const char* text, size_t size, int width) {
  if (con.column + width > kScreenColumns && con.columns > kScreenColumns) {
    con.out += "\r\n";
    con.column = 0;
  }
  send_attribute(7);
  con.out.append(text, size);
  con.column += width;
}

void tty_caret(unsigned char c) {
  char text[4] = {'^', static_cast<char>(c == 127 ? '?' : c + 64), 0, 0};
  tty_visible(text, 2, 2);
}

void tty_invalid_high(unsigned char c) {
  // As cat -v: M- then the low seven bits, themselves made visible.
  char text[5] = {'M', '-', 0, 0, 0};
  unsigned char low = c & 0x7F;
  size_t len = 3;
  if (low < 32 || low == 127) {
    text[2] = '^';
    text[3] = static_cast<char>(low == 127 ? '?' : low + 64);
    len = 4;
  } else {
    text[2] = static_cast<char>(low);
  }
  tty_visible(text, len, static_cast<int>(len));
}

void drop_held_utf8() {
  for (unsigned char b : con.utf8) tty_invalid_high(b);
  con.utf8.clear();
  con.utf8_need = 0;
}

void tty_put(unsigned char c) {
  if (con.utf8_need > 0) {
    bool continues = (c & 0xC0) == 0x80;
    // Encoded C1 controls (U+0080-U+009F) act as controls in terminals.
    if (continues && con.utf8.size() == 1 && static_cast<unsigned char>(con.utf8[0]) == 0xC2 &&
        c < 0xA0)
      continues = false;
    if (continues) {
      con.utf8 += static_cast<char>(c);
      if (--con.utf8_need == 0) {
        tty_visible(con.utf8.data(), con.utf8.size(), 1);
        con.utf8.clear();
      }
      return;
    }
    drop_held_utf8();
  }
  switch (c) {
    case '\n':
      con.out += "\r\n";
      con.column = 0;
      return;
    case '\r':
      con.out += '\r';
      con.column = 0;
      return;
    case '\b':
      con.out += '\b';
      if (con.column > 0) --con.column;
      return;
    case '\t':
      send_attribute(7);
      con.out += '\t';
      con.column = (con.column / 8 + 1) * 8;
      return;
    case '\a':
      con.out += '\a';
      return;
    default:
      break;
  }
  if (c < 32 || c == 127) {
    tty_caret(c);
  } else if (c < 128) {
    char ch = static_cast<char>(c);
    tty_visible(&ch, 1, 1);
  } else if (c >= 0xC2 && c <= 0xF4) {
    con.utf8.assign(1, static_cast<char>(c));
    con.utf8_need = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  } else {
    tty_invalid_high(c);
  }
}

// ---- terminal modes and signals ------------------------------------------

void set_mode(int mode) {
  if (!con.keys_from_tty) return;
  const termios* t = mode == 1 ? &con.raw_mode : mode == 2 ? &con.line_mode : &con.original;
  con.mode = mode;
  tcsetattr(STDIN_FILENO, TCSANOW, t);  // TCSANOW keeps type-ahead
}

// Async-signal-safe: only write(2) and tcsetattr(3).
void give_terminal_back() {
  if (con.screen_on_tty) {
    if (con.scroll_limited) ::write(STDOUT_FILENO, kUnlimitScroll, sizeof kUnlimitScroll - 1);
    ::write(STDOUT_FILENO, kRestoreSequence, sizeof kRestoreSequence - 1);
  }
  if (con.keys_from_tty) tcsetattr(STDIN_FILENO, TCSANOW, &con.original);
}

// Async-signal-safe: takes the terminal again after a stop.
void take_terminal_again() {
  if (con.keys_from_tty && con.mode != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, con.mode == 1 ? &con.raw_mode : &con.line_mode);
  }
  if (con.screen_on_tty && con.cursor_shaped) ::write(STDOUT_FILENO, "\033[3 q", 5);
  con.colour_lost = 1;
  con.resized = 1;  // also re-sets the scroll region
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void on_fatal_signal(int sig) {
  give_terminal_back();
  install(sig, SIG_DFL, 0);
  raise(sig);  // delivered with the default action once this handler returns
}

void on_stop(int) {
  int saved = errno;
  give_terminal_back();
  install(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the process stops here
  sigprocmask(SIG_BLOCK, &set, nullptr);
  install(SIGTSTP, on_stop, SA_RESTART);
  take_terminal_again();
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  take_terminal_again();
  errno = saved;
}

void on_resize(int) { con.resized = 1; }

[[noreturn]] void end_by_signal(int sig) {
  if (con.abort_hook) con.abort_hook();
  flush_output();
  give_terminal_back();
  install(sig, SIG_DFL, 0);
  raise(sig);
  std::_Exit(128 + sig);
}

// ---- input ---------------------------------------------------------------

// Reads what standard input has. When wait is false, returns at once if
// nothing is there. Returns false when nothing was added.
bool fill(bool wait, int timeout_ms = -1) {
  if (con.in_eof) return false;
  if (con.in_pos == con.in_len) con.in_pos = con.in_len = 0;
  if (!wait || timeout_ms >= 0) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r;
    do r = poll(&p, 1, wait ? timeout_ms : 0);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
  }
  if (con.in_len == sizeof con.in) {
    std::memmove(con.in, con.in + con.in_pos, con.in_len - con.in_pos);
    con.in_len -= con.in_pos;
    con.in_pos = 0;
  }
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, con.in + con.in_len, sizeof con.in - con.in_len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      con.in_eof = true;
      return false;
    }
    con.in_len += static_cast<size_t>(n);
    return true;
  }
}

bool have_byte(bool wait) { return con.in_pos < con.in_len || fill(wait); }

// A byte that follows within a moment, for the tail of an escape sequence.
int byte_soon() {
  if (con.in_pos == con.in_len && !fill(true, 30)) return -1;
  return con.in[con.in_pos];
}

// Terminals send arrows, function keys and the like as ESC [ ... final or
// ESC O x; such a key is consumed whole and means nothing here.
bool skip_special_key() {
  int next = byte_soon();
  if (next != '[' && next != 'O') return false;
  ++con.in_pos;
  if (next == 'O') {
    if (byte_soon() >= 0) ++con.in_pos;
    return true;
  }
  for (;;) {
    int b = byte_soon();
    if (b < 0) return true;
    ++con.in_pos;
    if (b >= 0x40 && b <= 0x7E) return true;
  }
}

// The next key: a byte, kNoKey when not waiting and nothing came, or
// kEndOfInput when standard input has ended.
int take_key(bool wait) {
  for (;;) {
    if (!have_byte(wait)) return con.in_eof ? kEndOfInput : kNoKey;
    unsigned char c = con.in[con.in_pos++];
    if (con.keys_from_tty) {
      if (c == 27 && skip_special_key()) continue;
      return c;
    }
    // A script's line end, LF, CR or CR LF, is one Enter.
    bool after_cr = con.skip_lf;
    con.skip_lf = false;
    if (c == '\n') {
      if (after_cr) continue;
      return '\r';
    }
    if (c == '\r') con.skip_lf = true;
    return c;
  }
}

[[noreturn]] void keyboard_ended() { console_abort("Keyboard input ended!!  Program aborted."); }

// ---- the line editor of read_line ------------------------------------------

struct LineEditor {
  bool ready = false;           // initialised, once per run
  bool settings_known = false;  // its terminal settings were taken this line
  termios normal_line_mode{};   // line_mode outside the editor
};

LineEditor editor;

// Replaces line_mode where a stop and continue cannot see it half written.
void set_line_mode(const termios& t) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTSTP);
  sigaddset(&block, SIGCONT);
  sigprocmask(SIG_BLOCK, &block, &old);
  con.line_mode = t;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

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
    if (con.in_pos < con.in_len) {
      c = con.in[con.in_pos++];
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

}  // namespace

// ---- the operations --------------------------------------------------------

void console_open() {
  con.keys_from_tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &con.original) == 0;
  con.screen_on_tty = isatty(STDOUT_FILENO);
  signal(SIGPIPE, SIG_IGN);  // a vanished printer is a failed write, not death
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
    install(sig, on_fatal_signal, 0);
  if (con.keys_from_tty || con.screen_on_tty) {
    install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
  }
  if (con.screen_on_tty) install(SIGWINCH, on_resize, SA_RESTART);
  if (con.keys_from_tty) {
    con.raw_mode = con.original;
    con.raw_mode.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    con.raw_mode.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    con.raw_mode.c_cflag |= CS8;
    con.raw_mode.c_cc[VMIN] = 1;
    con.raw_mode.c_cc[VTIME] = 0;
    con.line_mode = con.original;
    con.line_mode.c_iflag |= ICRNL;
    con.line_mode.c_iflag &= ~(INLCR | IGNCR);
    con.line_mode.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    set_mode(1);
  }
  clock_gettime(CLOCK_MONOTONIC, &con.last_flush);
}

void console_set_abort_hook(void (*hook)()) { con.abort_hook = hook; }

void console_exit(int status) {
  if (!con.utf8.empty()) drop_held_utf8();
  flush_output();
  give_terminal_back();
  std::exit(status);
}

void console_abort(std::string_view message) {
  if (con.column != 0) put_char('\n');
  put_text(message);
  put_char('\n');
  flush_output();
  if (con.abort_hook) con.abort_hook();
  console_exit(1);
}

int key_pending() {
  flush_if_frame_due();
  int k = take_key(false);
  if (k == kEndOfInput) keyboard_ended();
  con.key_slot = k == kNoKey ? 0 : k;
  return con.key_slot;
}

int read_key_raw() {
  if (con.key_slot != 0) {
    int k = con.key_slot;
    con.key_slot = 0;
    return k;
  }
  flush_output();
  int k = take_key(true);
  if (k == kEndOfInput) keyboard_ended();
  return k;
}

int read_key_echo() {
  int k = con.key_slot;
  con.key_slot = 0;
  if (k == 0) {
    flush_output();
    k = take_key(true);
    if (k == kEndOfInput) return kEndOfInput;
  }
  if (k == 26) return kEndOfInput;
  if (k == 3 && con.keys_from_tty) end_by_signal(SIGINT);
  put_char(k);  // CR returns to column 0, BS steps back without erasing
  return k;
}

void put_char(int c) {
  if (con.screen_on_tty) {
    tty_put(static_cast<unsigned char>(c));
  } else {
    con.out += static_cast<char>(c);
    con.column = c == '\n' || c == '\r' ? 0 : con.column + 1;
  }
  flush_if_full();
}

void put_text(std::string_view text) {
  if (con.screen_on_tty) {
    for (char c : text) tty_put(static_cast<unsigned char>(c));
  } else if (!text.empty()) {
    if (con.out.size() + text.size() < kFlushSize)
      con.out.append(text);
    else
      flush_output_and(text);
    size_t nl = text.find_last_of("\r\n");
    con.column = nl == std::string_view::npos ? con.column + static_cast<long long>(text.size())
                                              : static_cast<long long>(text.size() - nl - 1);
  }
  flush_if_full();
}

void print_formatted(std::string_view format, std::string_view text) {
  size_t at = format.find("%s");
  if (at == std::string_view::npos) {
    put_text(format);
  } else {
    put_text(format.substr(0, at));
    put_text(text);
    put_text(format.substr(at + 2));
  }
}

bool read_line(std::string& line) {
  line.clear();
  if (con.keys_from_tty) {
    // The line editor (Tab completes file names) sends its own cursor and
    // erase sequences, taken from the terminal's description.
    flush_output();
    set_mode(2);  // the editor derives its settings from the line mode
    if (!editor.ready) {
      setlocale(LC_CTYPE, "");  // the editor takes non-ASCII names in the user's encoding
      rl_catch_signals = 0;  // our handlers restore the terminal and end the run
      rl_catch_sigwinch = 0;
      rl_getc_function = editor_getc;
      rl_completion_append_character = 0;  // a file name ends where it is completed
      rl_initialize();
      editor.ready = true;
    }
    editor.normal_line_mode = con.line_mode;
    editor.settings_known = false;
    char* text = readline("");  // the caller has printed the prompt
    set_line_mode(editor.normal_line_mode);
    set_mode(1);
    con.column = 0;
    if (text == nullptr) {  // end of input (Ctrl-D on an empty line)
      put_char('\n');
      flush_output();
      return false;
    }
    line = text;
    std::free(text);
    return true;
  }

  flush_output();
  bool got = false;
  for (;;) {
    if (!have_byte(true)) break;
    char c = static_cast<char>(con.in[con.in_pos++]);
    bool after_cr = con.skip_lf;
    con.skip_lf = false;
    if (c == '\n' && after_cr) continue;  // the LF of a CR LF that ended the last key
    got = true;
    if (c == '\n') break;
    if (c == '\r') {
      con.skip_lf = true;
      break;
    }
    line += c;
  }
  if (got) {
    put_text(line);
    put_char('\n');
  }
  return got;
}

int read_number(int16_t& value) {
  std::string line;
  if (!read_line(line)) return -1;
  return parse_number(line, value) ? 1 : 0;
}

void clear_screen() {
  if (!con.screen_on_tty) return;
  int rows = visible_rows(), columns = visible_columns();
  send_attribute(7);
  std::string blanks(static_cast<size_t>(columns), ' ');
  for (int r = 0; r < rows; ++r) {
    move_to(r, 0);
    con.out += blanks;
  }
  con.out += "\033[H";
  con.column = 0;
  flush_if_full();
}

void set_cursor(int row, int column) {
  if (!con.screen_on_tty) return;
  int rows = visible_rows(), columns = visible_columns();
  move_to(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1));
  con.column = column;
}

void put_string_at(int row, int column, int attribute, std::string_view text) {
  if (!con.screen_on_tty) return;
  int rows = visible_rows(), columns = visible_columns();
  if (row < 0 || row >= rows) return;
  bool placed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    if (c < 0 || c >= columns) {
      placed = false;
      continue;
    }
    if (!placed) move_to(row, c);
    placed = true;
    send_attribute(attribute);
    unsigned char ch = static_cast<unsigned char>(text[i]);
    con.out += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
  }
  flush_if_full();
}

void show_cursor() {
  if (!con.screen_on_tty) return;
  con.out += "\033[3 q\033[?25h";
  con.cursor_shaped = 1;
}
