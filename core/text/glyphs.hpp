#pragma once
// A line of text as the screen shows it, one glyph per character: control
// bytes in caret notation (^A, ^?) and bytes that are not UTF-8 as cat -v
// shows them (M-x, M-^X), so a line's columns are known before it is drawn.
// The rendering is core/render.hpp's, as for the teletype echo.
#include <string>
#include <string_view>
#include <vector>

struct Glyph {
  std::string text;       // what is written: the character, a blank for a tab, or caret notation
  int width = 1;          // the columns it takes
  char letter = 0;        // the capital 'A' to 'Z' when the byte is one, else 0
  bool stand_in = false;  // a control byte or one that is no UTF-8 shown in a notation, not as itself
};

// Every byte of the line in some glyph; a tab becomes one blank. A UTF-8
// character is two columns wide when the locale says so, one otherwise.
std::vector<Glyph> split_glyphs(std::string_view line);
// The glyph of the character that starts at line[at] (at < line.size()), as
// split_glyphs gives it; at moves past its bytes. Walks a line of any length
// without holding its glyphs.
Glyph glyph_at(std::string_view line, size_t& at);
inline bool is_blank(const Glyph& glyph) { return glyph.text == " "; }
