#pragma once
// The keyboard, the console text and the 80 x 25 colour screen. The terminal
// layer behind these calls is the only code that knows about terminals:
// console.cpp (start and every end), terminal.* (modes, signals, restoring),
// screen.* (output), keyboard.* (keys and waits), line_entry.cpp (read_line).
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kEndOfInput = -1;  // read_key_echo: Ctrl-Z, or the script ran out

// Takes over the terminal (raw keys, signal handlers). Call once, first.
void console_open();
// Runs before every abnormal end, so outputs can deliver what they hold.
void console_set_abort_hook(void (*hook)());
// Flushes the console, gives the terminal back and exits.
[[noreturn]] void console_exit(int status);
// Prints the message on a line of its own, runs the abort hook, exits 1.
[[noreturn]] void console_abort(std::string_view message);
// A signal that ends the run (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP) is only
// recorded when it comes; a read or write it cuts short gives up once it
// sees it pending. The check then ends the run as an abort does, and by the
// signal. The key waits, the write checks, every exit and abort check.
bool console_signal_pending();
void console_check_signal();

// Never waits: 0 when no key is waiting, else the key (also kept in the slot).
int key_pending();
// The slot's key, or waits for one without echo.
int read_key_raw();
// As read_key_raw, with echo; Ctrl-Z and the end of input give kEndOfInput.
int read_key_echo();

void put_char(int c);                       // LF goes out as a line end
void put_text(std::string_view text);       // put_char for each byte
void print_formatted(std::string_view format, std::string_view text = {});
// One line, edited on a terminal (Tab completes file names); false (and
// empty) at end of input.
bool read_line(std::string& line);
// A file name, read as read_line reads it; typed at a terminal, a name that
// begins with "~/" is taken from the home directory.
bool read_name(std::string& name);
// 1 when a number was read, 0 when the line held no digit, -1 at end of input.
int read_number(int16_t& value);

void clear_screen();
void set_cursor(int row, int column);
void put_string_at(int row, int column, int attribute, std::string_view text);
void show_cursor();
