#pragma once
#include <string>
#include <string_view>

#include "streams.hpp"
#include "text_bytes.hpp"

// What one byte does to a line under the editing rules.
enum class Edit { stored, dropped, ended };

// A backspace removes the byte before it, LF is dropped, CR ends the line and
// is kept; every other byte is kept.
inline Edit edit_line(std::string& line, char c) {
  if (c == kBackspace) {
    if (!line.empty()) line.pop_back();
    return Edit::dropped;
  }
  if (c == kLineFeed) return Edit::dropped;
  line += c;
  return c == kReturn ? Edit::ended : Edit::stored;
}

// The editing rules of a text line, for any source: next() gives a byte, or a
// negative value at the end of the text. At the end of the text the
// unfinished line is dropped and the result is false.
template <class Next>
bool collect_line(Next next, std::string& line) {
  line.clear();
  for (;;) {
    int c = next();
    if (c < 0) return false;
    if (edit_line(line, static_cast<char>(c)) == Edit::ended) return true;
  }
}

// One line of an input file, as views valid until the next call on the same
// stream and FileLine. A line that needs no editing and lies whole in the read
// buffer is handed out in place; any other is assembled in the stores.
struct FileLine {
  std::string_view text;   // the stored bytes after editing, CR last
  std::string_view echo;   // every stored byte in order, backspaced ones included
  std::string text_store;  // holds text when it could not stay in place
  std::string echo_store;  // holds echo likewise
};

// One line of an input file; a Ctrl-Z byte ends the text as the end of the
// file does. False at the end, with the unfinished line's stored bytes in echo.
bool next_file_line(InputStream& in, FileLine& line);

// As next_file_line, but complete lines that need no editing, each ended by
// CR LF, are handed out together: text then holds them, each through its CR,
// joined by the LF that followed it (the last one's LF is left unread); echo
// holds the same bytes, which is how the lines and their line ends are shown.
bool next_file_lines(InputStream& in, FileLine& lines);

// Where the first byte with a meaning to the line reader (BS, LF, CR, Ctrl-Z)
// lies in text, or text.size() when there is none.
size_t find_edit_byte(std::string_view text);
