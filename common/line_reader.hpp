#pragma once
#include <string>

#include "streams.hpp"

// The editing rules of a text line, for any source: next() gives a byte, or a
// negative value at the end of the text. A backspace removes the byte before
// it, LF is dropped, CR ends the line and is kept. At the end of the text the
// unfinished line is dropped and the result is false. Every stored byte is
// also handed to stored(), backspaced ones included.
template <class Next, class Stored>
bool collect_line(Next next, Stored stored, std::string& line) {
  line.clear();
  for (;;) {
    int c = next();
    if (c < 0) return false;
    if (c == 8) {
      if (!line.empty()) line.pop_back();
      continue;
    }
    if (c == 10) continue;
    line += static_cast<char>(c);
    stored(static_cast<char>(c));
    if (c == 13) return true;
  }
}

// One line of an input file; a Ctrl-Z byte ends the text as the end of the
// file does. echo receives every stored byte, in order.
bool read_file_line(InputStream& in, std::string& line, std::string& echo);
