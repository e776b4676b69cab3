#pragma once
// Console output: gathered and written once per update, colours, cursor,
// clipping to the terminal's size, and teletype text made safe to show
// (core/render.hpp says how each byte is shown; this file places it).
#include <cstddef>
#include <initializer_list>
#include <string_view>

constexpr int kScreenRows = 25;  // the screen the pages are drawn for
constexpr int kScreenColumns = 80;

// Starts batch mode: every line of the console goes after "name: ".
void screen_open_batch(std::string_view name);

void put_char(int c);                  // LF goes out as a line end
void put_text(std::string_view text);  // put_char for each byte
void print_formatted(std::string_view format, std::string_view text = {});
// As print_formatted, for a note: on a terminal its lines wrap at word
// boundaries within the terminal's width; elsewhere (a log) each stays one line.
void print_note(std::string_view format, std::string_view text = {});

// A line of batch mode's console that a person reads on the shell's screen
// (how a game ended): where the console is a terminal, wrapped at whole
// words to its width, the later rows indented under the first's text after
// the prefix; elsewhere (a log) one line. Then a line end.
void print_wrapped(std::string_view line);

// The screen takes cursor moves and colours: a terminal whose TERM is set and not "dumb".
bool screen_addressed();
// The part of the screen the pages use: the terminal's size, at most 25 x 80;
// the whole terminal once use_whole_terminal says so.
int screen_rows();
int screen_columns();
void clear_screen();
void set_cursor(int row, int column);
void put_string_at(int row, int column, int attribute, std::string_view text);
// Added to a PC attribute: the text underlined too, a mark that is not colour alone.
constexpr int kUnderlined = 0x100;
void show_cursor();
// A screen of its own (the solving screen): from now on the screen is the
// terminal's whole size, with no 25-row scroll region.
void use_whole_terminal(bool whole);
// Text already made safe to show (core/render.hpp, core/glyphs.hpp) that
// takes width columns, placed whole or, where it would not fit, not at all.
void put_shown_at(int row, int column, int attribute, std::string_view shown, int width);

// Writes what is gathered, then text, in one call; text is not copied.
void flush_output_and(std::string_view text);
inline void flush_output() { flush_output_and({}); }
// Takes note of a resize or a resume: true when the screen must be drawn again.
bool screen_needs_redraw();

// The teletype column, for line starts and wrapping (a line may be huge).
long long screen_column();
// The cursor stands at the start of a line.
inline bool at_line_start() { return screen_column() == 0; }
// The terminal's own echo moved the cursor where the screen cannot follow
// it: the column to take from now on.
void assume_column(long long column);
// Counts the calls that wrote to the console, echo included: the typed
// echo knows by it that something else was written after it.
unsigned long long screen_writes();

// Shows a held incomplete UTF-8 sequence as the bytes it was.
void drop_held_utf8();
// Shows it so before c is put, when c cannot continue it.
void drop_held_utf8_before(unsigned char c);
// Takes back the echo of the last bytes put: the columns they took are
// blanked and the cursor goes back over them (not past the row's start);
// those still held as an incomplete UTF-8 sequence are forgotten.
void erase_echo(long long columns, size_t bytes);

// Writes the message allocating nothing, for when memory has run out: what
// is gathered goes first, a held partial character is dropped, then a line
// end when the cursor is not at a line's start, the message from its pieces
// (LF as a line end, any other byte outside printable ASCII as '?', each line
// after batch mode's prefix) and a line end.
void write_unbuffered(std::initializer_list<std::string_view> message);
