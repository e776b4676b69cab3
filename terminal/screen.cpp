// The console's output side. Standard output may be a terminal or a
// pipe/file: only a terminal whose TERM names a screen gets control sequences
// (see sequences.hpp); any terminal gets echo made safe to show.
#include "terminal/screen.hpp"

#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "core/base/messages.hpp"
#include "core/text/render.hpp"
#include "terminal/sequences.hpp"
#include "terminal/terminal.hpp"

namespace {

struct Screen {
  int rows = kScreenRows;  // the terminal's size, for clipping
  int columns = kScreenColumns;
  int attribute = -1;             // the attribute last sent; -1 when unknown
  long long column = 0;           // teletype column, for line starts and wrapping; a line may be huge
  std::string out;                // gathered output, written in one call
  std::string utf8;               // echo: an incomplete UTF-8 sequence held back
  size_t utf8_need = 0;           // bytes the held sequence still lacks
  unsigned long long writes = 0;  // calls that wrote to the console, echo included
  std::string line_prefix;        // batch mode: begins every line, the program's name
  bool whole = false;             // a screen of its own: the terminal's whole size, no scroll region
};

Screen screen;

constexpr size_t kFlushSize = 1 << 16;

void flush_if_full() {
  if (screen.out.size() >= kFlushSize) flush_output();
}

void append_number(int n) {
  char digits[12];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  screen.out.append(digits, static_cast<size_t>(len));
}

void query_size() {
  winsize ws{};
  if (ioctl(terminal.screen_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    screen.rows = ws.ws_row;
    screen.columns = ws.ws_col;
  } else {
    screen.rows = kScreenRows;
    screen.columns = kScreenColumns;
  }
  if (!terminal.screen_addressed || screen.whole) return;
  // On a taller terminal, teletype text scrolls within the top 25 rows only.
  if (screen.rows > kScreenRows) {
    screen.out += kLimitScroll;
    note_scroll_limited(true);
  } else if (terminal.scroll_limited) {
    screen.out += kUnlimitScroll;
    note_scroll_limited(false);
  }
}

// Queried again only after a resize or a resume.
void follow_size() {
  if (take_resized()) query_size();
}

void send_attribute(int attribute) {
  if (!terminal.screen_addressed) return;
  if (take_colour_lost()) screen.attribute = -1;
  if (attribute == screen.attribute) return;
  // PC colour numbers run blue, green, cyan, red...; ANSI runs red, green, yellow, blue...
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  screen.out += attribute & kUnderlined ? kUnderlinedColour : kPlainColour;
  append_number(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
  screen.out += ';';
  append_number(40 + kAnsi[bg]);
  screen.out += 'm';
  screen.attribute = attribute;
}

void move_to(int row, int column) {
  screen.out += "\033[";
  append_number(row + 1);
  screen.out += ';';
  append_number(column + 1);
  screen.out += 'H';
}

// Teletype text on a terminal: plain text in light grey, wrapped at column 80
// as on the PC screen even when the terminal is wider.
void tty_visible(const char* text, size_t size, int width) {
  if (screen.column + width > kScreenColumns && screen.columns > kScreenColumns) {
    screen.out += "\r\n";
    screen.column = 0;
  }
  send_attribute(7);
  screen.out.append(text, size);
  screen.column += width;
}

void tty_shown(const Shown& shown) { tty_visible(shown.text, shown.size, shown.width); }

bool continues_held(unsigned char c) { return continues_utf8(screen.utf8, c); }

void tty_put(unsigned char c) {
  if (screen.utf8_need > 0) {
    if (continues_held(c)) {
      screen.utf8 += static_cast<char>(c);
      if (--screen.utf8_need == 0) {
        tty_visible(screen.utf8.data(), screen.utf8.size(), glyph_width(screen.utf8));
        screen.utf8.clear();
      }
      return;
    }
    drop_held_utf8();
  }
  switch (c) {
    case '\n':
      screen.out += "\r\n";
      screen.column = 0;
      return;
    case '\r':
      screen.out += '\r';
      screen.column = 0;
      return;
    case '\b':
      screen.out += '\b';
      if (screen.column > 0) --screen.column;
      return;
    case '\t':
      send_attribute(7);
      screen.out += '\t';
      screen.column = (screen.column / 8 + 1) * 8;
      return;
    case '\a':
      screen.out += '\a';
      return;
    default:
      break;
  }
  if (is_control(c)) {
    tty_shown(caret(c));
  } else if (c < 128) {
    char ch = static_cast<char>(c);
    tty_visible(&ch, 1, 1);
  } else if (size_t need = utf8_continuations(c); need > 0) {
    screen.utf8.assign(1, static_cast<char>(c));
    screen.utf8_need = need;
  } else {
    tty_shown(invalid_high(c));
  }
}

// Text for a pipe or a file, each line after the prefix.
void plain_put(std::string_view text) {
  if (!screen.line_prefix.empty()) {
    for (char c : text) {
      if (screen.column == 0 && c != '\n') screen.out += screen.line_prefix;
      screen.out += c;
      screen.column = c == '\n' ? 0 : screen.column + 1;
    }
    return;
  }
  // Two vector searches: find_last_of would make a call for every byte of
  // a long echo that holds no line end.
  const char* cr = static_cast<const char*>(memrchr(text.data(), '\r', text.size()));
  const char* lf = static_cast<const char*>(memrchr(text.data(), '\n', text.size()));
  const char* last = cr == nullptr ? lf : lf == nullptr ? cr : std::max(cr, lf);
  screen.column =
      last == nullptr ? screen.column + static_cast<long long>(text.size()) : text.data() + text.size() - last - 1;
  if (screen.out.size() + text.size() < kFlushSize)
    screen.out.append(text);
  else
    flush_output_and(text);
}

// Columns, not bytes: a UTF-8 character's continuation bytes take none.
long long text_columns(std::string_view word) {
  return static_cast<long long>(
      std::count_if(word.begin(), word.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

long long screen_column() { return screen.column; }
void assume_column(long long column) { screen.column = column; }
unsigned long long screen_writes() { return screen.writes; }

void screen_open_batch(std::string_view name) { screen.line_prefix = std::string(name) + ": "; }

void flush_output_and(std::string_view text) {
  iovec parts[2] = {{screen.out.data(), screen.out.size()}, {const_cast<char*>(text.data()), text.size()}};
  iovec* next = parts;
  int count = 2;
  while (count > 0) {
    if (next->iov_len == 0) {
      ++next;
      --count;
      continue;
    }
    ssize_t n = ::writev(terminal.console_fd, next, count);
    if (n < 0 && errno == EINTR && !ending_signal_pending()) continue;
    if (n <= 0) break;  // the console has no failure path; a closed one loses text
    size_t done = static_cast<size_t>(n);
    for (; count > 0 && done >= next->iov_len; ++next, --count) done -= next->iov_len;
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
  screen.out.clear();
  note_mid_line(screen.column != 0);
}

// Apart from resized, which any drawing may take in passing: a resize in
// the middle of a frame must still redraw the page.
bool screen_needs_redraw() {
  if (!take_redraw_due()) return false;
  follow_size();
  return terminal.screen_addressed;
}

void drop_held_utf8() {
  for (unsigned char b : screen.utf8) tty_shown(invalid_high(b));
  screen.utf8.clear();
  screen.utf8_need = 0;
}

void drop_held_utf8_before(unsigned char c) {
  if (terminal.screen_on_tty && screen.utf8_need > 0 && !continues_held(c)) drop_held_utf8();
}

void erase_echo(long long columns, size_t bytes) {
  ++screen.writes;
  size_t held = std::min(bytes, screen.utf8.size());
  screen.utf8.resize(screen.utf8.size() - held);
  screen.utf8_need = screen.utf8.empty() ? 0 : screen.utf8_need + held;
  if (terminal.screen_on_tty) send_attribute(7);  // the blanks as plain text
  for (long long n = std::min(columns, screen.column); n > 0; --n) screen.out += "\b \b";
  screen.column -= std::min(columns, screen.column);
  flush_if_full();
}

// ---- the operations --------------------------------------------------------

void put_char(int c) {
  char ch = static_cast<char>(c);
  put_text({&ch, 1});
}

void put_text(std::string_view text) {
  ++screen.writes;
  if (terminal.screen_on_tty) {
    for (char c : text) tty_put(static_cast<unsigned char>(c));
  } else if (!text.empty()) {
    plain_put(text);
  }
  flush_if_full();
}

void print_formatted(std::string_view format, std::string_view text) {
  size_t at = format.find("%s");
  if (at == std::string_view::npos) {
    put_text(format);
  } else {
    put_text(format.substr(0, at));
    put_text(shown_safely(text));  // a name: no control of it reaches the terminal
    put_text(format.substr(at + 2));
  }
}

void print_note(std::string_view format, std::string_view text) {
  std::string note = filled(format, {text});
  if (!terminal.screen_on_tty) {
    put_text(note);
    return;
  }
  const long long width = screen_columns();
  for (size_t at = 0; at < note.size();) {
    size_t end = std::min(note.find_first_of(" \n", at), note.size());
    std::string_view word(note.data() + at, end - at);
    if (!word.empty()) {
      if (screen.column > 0 && screen.column + 1 + text_columns(word) > width)
        put_char('\n');
      else if (screen.column > 0 && at > 0 && note[at - 1] == ' ')
        put_char(' ');
      put_text(word);
    }
    if (end < note.size() && note[end] == '\n') put_char('\n');
    at = end + 1;
  }
}

void print_wrapped(std::string_view line) {
  winsize ws{};
  bool at_terminal = isatty(terminal.console_fd) && ioctl(terminal.console_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0;
  if (!at_terminal) {
    put_text(line);
    put_char('\n');
    return;
  }
  const long long width = ws.ws_col;
  const long long indent = static_cast<long long>(screen.line_prefix.size());
  long long row = indent;  // the columns the row takes so far, the prefix's first
  for (size_t at = 0, n = 0;; ++n) {
    size_t end = std::min(line.find(' ', at), line.size());
    std::string_view word = line.substr(at, end - at);
    if (n > 0 && !word.empty() && row > indent && row + 1 + text_columns(word) > width) {
      // The row ends at this blank; the next starts under the text, not with the prefix.
      screen.out += '\n';
      screen.out.append(static_cast<size_t>(indent), ' ');
      screen.column = indent;
      row = indent;
    } else if (n > 0) {
      put_char(' ');
      ++row;
    }
    put_text(word);
    row += text_columns(word);
    if (end == line.size()) break;
    at = end + 1;
  }
  put_char('\n');
}

bool screen_addressed() { return terminal.screen_addressed; }
int screen_rows() {
  follow_size();
  return screen.whole ? screen.rows : std::min(screen.rows, kScreenRows);
}

int screen_columns() {
  follow_size();
  return screen.whole ? screen.columns : std::min(screen.columns, kScreenColumns);
}

void use_whole_terminal(bool whole) {
  screen.whole = whole;
  screen.attribute = -1;
  screen.column = 0;
}

void put_shown_at(int row, int column, int attribute, std::string_view shown, int width) {
  ++screen.writes;
  if (!terminal.screen_addressed) return;
  if (row < 0 || row >= screen_rows() || column < 0 || column + width > screen_columns()) return;
  move_to(row, column);
  send_attribute(attribute);
  screen.out += shown;
  flush_if_full();
}

void clear_screen() {
  ++screen.writes;
  if (!terminal.screen_addressed) return;
  int rows = screen_rows(), columns = screen_columns();
  send_attribute(7);
  std::string blanks(static_cast<size_t>(columns), ' ');
  for (int r = 0; r < rows; ++r) {
    move_to(r, 0);
    screen.out += blanks;
  }
  screen.out += kCursorHome;
  screen.column = 0;
  flush_if_full();
}

void set_cursor(int row, int column) {
  ++screen.writes;
  if (!terminal.screen_addressed) return;
  int rows = screen_rows(), columns = screen_columns();
  move_to(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1));
  screen.column = column;
}

void put_string_at(int row, int column, int attribute, std::string_view text) {
  ++screen.writes;
  if (!terminal.screen_addressed) return;
  int rows = screen_rows(), columns = screen_columns();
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
    screen.out += printable_or_question(static_cast<char>(ch));
  }
  flush_if_full();
}

void show_cursor() {
  if (!terminal.screen_addressed) return;
  screen.out += kShowShapedCursor;
  note_cursor_shaped();
}

void write_unbuffered(std::initializer_list<std::string_view> message) {
  flush_output();
  screen.utf8.clear();  // a held partial character is dropped: showing it would allocate
  screen.utf8_need = 0;
  // Shown through a buffer on the stack.
  char shown[256];
  size_t length = 0;
  auto flush = [&shown, &length] {
    for (const char* p = shown; length > 0;) {
      ssize_t n = ::write(terminal.console_fd, p, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      length -= static_cast<size_t>(n);
    }
    length = 0;
  };
  auto put = [&](char c) {
    if (length == sizeof shown) flush();
    shown[length++] = c;
  };
  auto show = [&](char c) {
    if (c == '\n') {
      if (terminal.screen_on_tty) put('\r');
      put('\n');
      screen.column = 0;
      return;
    }
    if (screen.column == 0)
      for (char p : screen.line_prefix) put(p);
    put(printable_or_question(c));
    ++screen.column;
  };
  if (screen.column != 0) show('\n');
  for (std::string_view part : message)
    for (char c : part) show(c);
  show('\n');
  flush();
}
