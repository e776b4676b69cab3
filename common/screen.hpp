#pragma once
// Console output: gathered and written once per update, colours, cursor,
// clipping to the terminal's size, and teletype text made safe to show.
#include <string>
#include <string_view>

#include "console.hpp"

struct Screen {
  int rows = kScreenRows;        // the terminal's size, for clipping
  int columns = kScreenColumns;
  int attribute = -1;            // the attribute last sent; -1 when unknown
  long long column = 0;          // teletype column, for line starts and wrapping; a line may be huge
  std::string out;               // gathered output, written in one call
  std::string utf8;              // echo: an incomplete UTF-8 sequence held back
  size_t utf8_need = 0;          // bytes the held sequence still lacks
};

extern Screen screen;

// What is gathered, then text: one call, and text is not copied.
void flush_output_and(std::string_view text);
inline void flush_output() { flush_output_and({}); }
// Takes note of a resize or a resume: true when the screen must be drawn again.
bool screen_needs_redraw();
// Shows a held incomplete UTF-8 sequence as the bytes it was.
void drop_held_utf8();
