#pragma once
// The keyboard, the console text and the 80 x 25 colour screen. The terminal
// layer behind these calls is the only code that knows about terminals:
// console.cpp (start and every end), terminal.* (raw mode, signals,
// restoring), screen.* (output), keyboard.* (keys and waits),
// line_editor.cpp (read_line), hidden_entry.cpp (read_hidden_line) and
// typed_echo.* (the echo of typed keys, with the erase keys' rules from
// core/editing_keys.hpp).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "terminal/screen.hpp"  // the output operations

constexpr int kEndOfInput = -1;     // read_key_echo: Ctrl-Z, or the terminal's end-of-file key, typed
constexpr int kKeysEnded = -3;      // read_key_echo: the keys ended, no key will come
constexpr int kScreenChanged = -4;  // wait_key: resized or resumed, the page is drawn again
constexpr int kNulKey = 0x100;      // key_pending, wait_key: a NUL byte, a key like any other

// Takes over the terminal (raw keys, signal handlers), the keys read from
// keys_fd. Call once, first.
void console_open(int keys_fd = 0);
// Starts batch mode instead: no screen and no keys; the console is standard
// error, every line after "name: ".
void console_open_batch(std::string_view name);
// Runs before every abnormal end, so outputs can deliver what they hold.
void console_set_abort_hook(void (*hook)());
// Runs first when an ending signal ends the run, before the abort hook: a
// screen of its own keeps its game and leaves with a word on the shell's screen.
void console_set_signal_hook(void (*hook)(int sig));
// A hang-up while SIGHUP is ignored ends the keys, not by the signal, but the
// window closed all the same: the signal hook runs as it would at SIGHUP.
void console_run_hangup_hook();
// Flushes the console, restores the terminal and exits.
[[noreturn]] void console_exit(int status);
// Ends the run as the signal would, after the abort hook and the terminal's
// restoring.
[[noreturn]] void end_by_signal(int sig);
// A write to a closed pipe: ends the run quietly by SIGPIPE, as a filter
// ends. Returns when SIGPIPE was ignored at start: the write is then a
// failure like any other.
void console_closed_pipe();
// Prints the message on a line of its own, runs the abort hook, exits with status.
[[noreturn]] void console_abort(std::string_view message, int status = 1);
// The abort for keys that ran out where one was needed.
[[noreturn]] void abort_keys_ended();
// Restores the terminal for the rest of the run, while another program
// works in the foreground: Ctrl-C and Ctrl-\ then reach it and this one.
void console_hand_over();
// As console_abort, allocating nothing, for when memory has run out: the
// message is written from its pieces as they are, LF as a line end and any
// other byte outside printable ASCII as '?'.
[[noreturn]] void console_abort_unbuffered(std::initializer_list<std::string_view> message);
// A signal that ends the run (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP) is only
// recorded when it comes; a read or write it cuts short gives up once it
// sees it pending. The check then ends the run as an abort does, and by the
// signal. The key waits, the write checks, every exit and abort check.
bool console_signal_pending();
void console_check_signal();

// Never waits: 0 when no key is waiting, else the key (also kept as the
// pending key), kNulKey for a NUL byte. The reads below give that key as 0.
int key_pending();
// The pending key, or waits for one without echo.
int read_key_raw();
// As read_key_raw, with echo; Ctrl-Z (at a terminal also its end-of-file
// key) gives kEndOfInput, the end of input kKeysEnded.
// At a terminal its erase keys (and BS) take back whole characters, its kill
// key the row typed, its word-erase key a word: each comes out as the
// backspaces that remove the same bytes.
int read_key_echo();
// Sleeps until a key is waiting and returns it as key_pending does (it stays
// pending); 0 once timeout_ns has passed (never when negative), or
// kScreenChanged when the terminal was resized or resumed meanwhile.
int wait_key(int64_t timeout_ns = -1);
// What a counted wait for a key found.
struct IdleWait {
  int key;         // the key that ended the wait; it stays the pending key
  uint64_t polls;  // the empty polls that polling back to back would have made
                   // before it: 0 when the key was already waiting
};
// Sleeps until a key is waiting. redraw, when given, draws the page again
// after the terminal was resized or resumed.
IdleWait count_idle_polls(void (*redraw)() = nullptr);
// The monotonic clock, in nanoseconds: for pacing what is drawn.
int64_t monotonic_ns();
// The same less the time the run stood stopped by a suspend (a stop from
// outside, SIGSTOP, is not seen): for a clock of the time a screen is used.
int64_t unstopped_ns();
// True when a person types the keys at a terminal, false for a script.
bool keys_from_terminal();
// The terminal's end-of-file key (usually Ctrl-D), which ends typed text as
// Ctrl-Z does; -1 for a script or when the terminal has none besides Ctrl-Z.
int end_of_file_key();
// The file open on fd is the terminal the keys come from: that terminal by
// its own name, or /dev/tty when it is the controlling terminal.
bool is_keys_terminal(int fd);

// One line, edited on a terminal (Tab completes file names); false (and
// empty) at end of input.
bool read_line(std::string& line);
// A file name, read as read_line reads it; typed at a terminal, a name that
// begins with "~/" is taken from the home directory.
bool read_file_name(std::string& name);
// 1 when a number was read, 0 when the line held no digit, -1 at end of input.
int read_number(int16_t& value);
// A line typed at the terminal fd without echo, in its own line editing
// (erase and kill keys); Enter moves to the next line. show_prompt runs
// first, and again when a stop has dropped what was typed. The terminal's
// settings come back at every way out. False at end of input.
bool read_hidden_line(int fd, const std::function<void()>& show_prompt, std::string& line);
// As read_number after the prompt, for a secret: at a terminal typed without
// echo (read_hidden_line) and asked again until it is a number (never 0
// there); a script's line is read but not shown.
int read_secret_number(std::string_view prompt, int16_t& value);
