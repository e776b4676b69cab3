/*
 * Draws two full-screen pages, each held until a key comes. The notice page is laid out from a
 * fixed table; the start page seeds the generator from the length of its wait, then scatters
 * coloured characters until an asterisk. Each wait polls key_pending and then calls read_key_raw
 * to take the key, so that it does not answer the next wait.
 */
#include "screens.hpp"

#include <cstdint>
#include <string>

#include "console.hpp"

namespace {

struct NoticeLine {
  int row;
  int column;
  int attribute;
  const char* text;  // full rows are padded to 80 columns so the colour fills them
  bool full_row;
};

// Entries must stay above row 24, where show_notice_page puts its prompt.
constexpr NoticeLine kNotice[] = {
    {0, 30, 31, "TANGLE TEXT PROGRAMS", false},
    {1, 26, 79, "tanglenote 1.0 tangleword 1.1", false},
    {2, 30, 79, "MIT License, free use", false},
    {3, 27, 79, "Copyright (c) 2026 the team", false},
    {5, 0, 47, "  Two small programs for text: a keyed encoder and a cryptogram puzzle maker.", true},
    {6, 0, 47, "  Both read text from the keyboard or a file and write to a file or a printer.", true},
    {8, 0, 15, "ABOUT THESE PROGRAMS:", false},
    {10, 0, 79, "  TANGLENOTE encodes or decodes text with a key number from -32768 to 32767.", true},
    {11, 0, 79, "  The same key turns an encoded file back into its text, on any build.", true},
    {12, 0, 63, "  TANGLEWORD makes a cryptogram: every letter is upper-cased and replaced by", true},
    {13, 0, 63, "  another, no letter standing for itself; everything else passes unchanged.", true},
    {14, 0, 31, "  Next, press any key to start, then '*' to stop the coloured display.", true},
    {15, 0, 31, "  The result never appears on the screen: it goes to a file or the printer.", true},
    {16, 0, 47, "  Keys may come from a pipe: each byte is one key and each line one entry,", true},
    {17, 0, 47, "  e.g.   printf 'ab*1234\\nen' | tanglenote INPUT OUTPUT", true},
    {18, 0, 95, "  Printing goes through lpr: PRINTER and the spooler's settings choose where.", true},
    {19, 0, 95, "  Every failure ends the run with a message and a non-zero exit status.", true},
    {20, 0, 111, "  Free to use, copy, change and share under the MIT License; see LICENSE.", true},
    {21, 0, 111, "  It comes with no warranty of any kind.", true},
    {22, 0, 31, "  Usage:   tanglenote [INPUT [OUTPUT]]      tangleword [INPUT [OUTPUT]]", true},
    {23, 0, 31, "  Ctrl-Z ends text typed at the keyboard; Ctrl-C stops the run at any time.", true},
};

}  // namespace

void show_notice_page() {
  clear_screen();
  for (const NoticeLine& line : kNotice) {
    std::string text = line.text;
    // resize cuts as well as pads: a longer text would lose its end at 80.
    if (line.full_row) text.resize(80, ' ');
    put_string_at(line.row, line.column, line.attribute, text);
  }
  show_cursor();
  set_cursor(24, 0);
  print_formatted("Press any key to continue. ");
  while (key_pending() == 0) {
  }
  read_key_raw();
}

void show_start_page(RandomGenerator& rng) {
  clear_screen();
  put_string_at(13, 29, 20, "PRESS ANY KEY TO START ");
  put_string_at(15, 26, 66, "PRESS AN ASTERISK '*' TO STOP ");

  uint16_t idle_count = 0;  // wraps at 65536 by design
  while (key_pending() == 0) ++idle_count;
  read_key_raw();
  // The seed is the number of empty polls, cast to signed: 40000 becomes 40000 - 65536 = -25536.
  rng.seed_random(static_cast<int16_t>(idle_count));

  int last_poll = 0;
  // The second byte stays 0 and ends the string for put_string_at.
  char one[2] = {0, 0};
  while (last_poll != '*') {
    // Five draws for every character, in this order, even when it is not shown.
    int character = rng.next_random() % 94 + 33;
    int background = rng.next_random() % 8;
    // A draw of 0 or more gives 9 to 15 here and 0 to 7 for the background. Background 2 with
    // foreground 13 makes the attribute 2 * 16 + 13 = 45.
    int foreground = rng.next_random() % 7 + 9;
    // % keeps the sign of the draw: -32768 % 25 is -18, which the test below catches.
    int row = rng.next_random() % 25;
    int column = rng.next_random() % 80;
    one[0] = static_cast<char>(character);
    // The generator's one negative result would put a character off the screen.
    if (row >= 0 && column >= 0) put_string_at(row, column, background * 16 + foreground, one);
    last_poll = key_pending();
  }
  read_key_raw();
  clear_screen();
  set_cursor(2, 0);
  print_formatted("\n\n\n");
}
