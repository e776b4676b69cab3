#pragma once
// Terminal modes, signal handlers and restoring the terminal: the only
// state a signal handler touches.
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "core/text/editing_keys.hpp"

// Async-signal-safe: a write to the terminal whose failure nothing could
// mend, from a handler or on the way out.
inline void write_or_drop(int fd, const char* bytes, size_t n) { [[maybe_unused]] ssize_t r = ::write(fd, bytes, n); }

enum KeyMode : int { kOriginalMode = 0, kRawMode = 1, kLineMode = 2 };

// A line typed without echo, on a terminal of its own or on standard input.
struct HiddenEntry {
  volatile sig_atomic_t fd = -1;        // the terminal the entry has; -1 when none
  termios before{};                     // its settings at the entry's start, restored after it
  termios hidden{};                     // the terminal's own editing, no echo
  volatile sig_atomic_t restarted = 0;  // a stop dropped what was typed: the entry starts again
};

struct Terminal {
  int keys_fd = 0;                              // where the keys come from: given at start, standard input by default
  bool keys_from_tty = false;                   // the keys come from a terminal: raw keys, escape sequences
  bool screen_on_tty = false;                   // stdout is a terminal: echo made safe to show
  bool screen_addressed = false;                // ...and TERM names a screen: control sequences allowed
  bool hangup_ignored = false;                  // SIGHUP was ignored at start (nohup): a hang-up ends the keys
  bool pipe_ignored = false;                    // SIGPIPE was ignored at start: a closed pipe is a failed write
  termios original{};                           // settings found at start, restored at every exit
  termios raw_mode{};                           // single keys: no echo, no line editing; Ctrl-C and Ctrl-\ still signal
  termios line_mode{};                          // read_line: the terminal's own editing and echo
  int console_fd = 1;                           // where the console goes: standard error in batch mode
  int screen_fd = 1;                            // where the screen's sequences go: stdout, or the terminal a
                                                // screen of its own was taken on
  int wake_fd = -1;                             // read end of the pipe the handlers write to, so waits wake
  int wake_write_fd = -1;                       // its write end
  timer_t interrupt_timer{};                    // interrupts a call blocked after an ending signal came
  bool interrupt_timer_made = false;            // the interrupt timer exists
  volatile sig_atomic_t mode = kOriginalMode;   // what to reapply on resume
  volatile sig_atomic_t cursor_shaped = 0;      // show_cursor changed the shape
  volatile sig_atomic_t scroll_limited = 0;     // a 25-row scroll region is set
  volatile sig_atomic_t alternate_screen = 0;   // the alternate screen is shown: left for a stop
                                                // and at every exit, shown again on resume
  volatile sig_atomic_t resized = 1;            // the size must be queried again
  volatile sig_atomic_t redraw_due = 0;         // resized or resumed: the page is drawn again
  volatile sig_atomic_t colour_lost = 0;        // a resume reset the colours
  volatile sig_atomic_t resumed = 0;            // a resume came: a line being edited is redrawn
  volatile sig_atomic_t ending_signal = 0;      // the first signal that ends the run, not yet acted on
  volatile sig_atomic_t restored_for_good = 0;  // nothing sets raw mode again, not even a resume
  volatile sig_atomic_t mid_line = 0;           // the console's cursor may stand past column 0
  volatile sig_atomic_t discard_keys = 0;       // a screen of its own: keys still pending are
                                                // dropped at every way out, none reach the shell
  std::atomic<int64_t> stopped_ns{0};           // monotonic time spent stopped by a suspend
  HiddenEntry hidden;                           // restored at every exit, set again on resume
};
static_assert(std::atomic<int64_t>::is_always_lock_free, "a handler adds to stopped_ns");

// The terminal's state, written only by terminal.cpp.
extern const Terminal& terminal;

// TERM is set and is not "dumb": the terminal takes cursor moves and colours.
bool term_names_a_screen();
// Finds out what the keys' descriptor and stdout are, installs the
// handlers, takes raw keys.
void terminal_open(int keys_fd);
// After batch mode's start, a screen of its own on the terminal fd: keys
// and screen both there, raw keys with the terminal's suspend key, stops and
// resizes watched. False when fd is not a terminal.
bool terminal_take(int fd);
// Restores the terminal for good and gives the console back to standard
// error, as batch mode has it.
void terminal_give_back();
// Batch mode: the signal handlers and the wake pipe only; the standard streams are not the
// console's terminal (a hidden entry watches the stops itself).
void terminal_open_batch();
void set_mode(KeyMode mode);
// The erase, kill and word-erase characters these settings hold.
EditingKeys editing_keys_of(const termios& settings);
// Replaces line_mode where a stop and continue cannot see it half written.
void set_line_mode(const termios& t);
// Puts the terminal's settings for a hidden entry on fd, where a stop and
// continue or any exit sees them; false when fd is not a terminal.
bool start_hidden_entry(int fd);
// Gives fd its settings from before the entry.
void end_hidden_entry();
// Handles stop and continue: the terminal is restored for the stop and set again on resume.
void watch_stops();
// Async-signal-safe and idempotent: default colours, cursor and scroll
// region, original settings; a later stop or continue cannot undo it.
void restore_for_good();
// Async-signal-safe: restore_for_good at an end by sig. The interrupt and quit
// keys flush the output the terminal has not shown yet, a restore sent before
// them (at the spooler's hand-over) among it: after them it is sent again.
void restore_for_good_after(int sig);
// Async-signal-safe: a line end when the console's last line is unfinished.
void end_console_line();
// Empties the wake pipe once a wait has seen it.
void clear_wake();
// Stops the interrupt timer that follows an ending signal, once the end has begun.
void stop_interrupt_timer();
// Raises sig with its default action, which may end the process.
void raise_default(int sig);
// A signal that ends the run came and is not yet acted on.
inline bool ending_signal_pending() { return terminal.ending_signal != 0; }

// The flags the handlers raise, each taken (read and cleared) by the code
// that acts on it: true when it was raised.
bool take_resized();          // the size must be queried again
bool take_redraw_due();       // the page must be drawn again
bool take_colour_lost();      // the colours last sent are unknown
bool take_resumed();          // a line being edited must be redrawn
bool take_entry_restarted();  // the hidden entry starts again
// What the output did, for the restoring: a 25-row scroll region is set or
// not, the cursor's shape was changed, the console's cursor stands past
// column 0 or not.
void note_scroll_limited(bool limited);
// The alternate screen is shown or not: set before the sequence that shows
// it is sent, cleared after the one that leaves it.
void note_alternate_screen(bool shown);
void note_cursor_shaped();
void note_mid_line(bool mid_line);
