// The console's ways in and out: raw mode at start, and every end of the
// run, which restores the terminal.
#include "terminal/console.hpp"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "core/io/descriptors.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"
#include "terminal/whole_screen.hpp"

namespace {

struct Ending {
  void (*abort_hook)() = nullptr;      // run before every abnormal end
  void (*signal_hook)(int) = nullptr;  // run first at an end by an ending signal
  bool under_way = false;              // an abnormal end has begun: a signal now changes nothing
};

Ending ending;

}  // namespace

namespace {
// Before the run waits on a file, the screen shows what it has been given
// (a character cut in two by a read is still held: the rest may come).
void show_before_wait(int) { flush_output(); }
}  // namespace

void console_open(int keys_fd) {
  setlocale(LC_CTYPE, "");  // what a character is, for the erase keys and the echo's widths
  set_signal_pending_hook(console_signal_pending);
  set_wait_hook(show_before_wait);
  terminal_open(keys_fd);
}

void console_open_batch(std::string_view name) {
  setlocale(LC_CTYPE, "");  // as in the dialogue, for the key entry's erase keys
  set_signal_pending_hook(console_signal_pending);
  terminal_open_batch();
  screen_open_batch(name);
}

void console_set_abort_hook(void (*hook)()) { ending.abort_hook = hook; }
void console_set_signal_hook(void (*hook)(int sig)) { ending.signal_hook = hook; }

void console_run_hangup_hook() {
  if (ending.signal_hook && !ending.under_way) ending.signal_hook(SIGHUP);
}

bool console_signal_pending() { return ending_signal_pending(); }

void console_check_signal() {
  if (terminal.ending_signal != 0 && !ending.under_way) end_by_signal(terminal.ending_signal);
}

void console_exit(int status) {
  console_check_signal();
  drop_held_utf8();
  if (!at_line_start()) put_char('\n');  // the shell's prompt starts a line of its own
  flush_output();
  restore_for_good();
  std::exit(status);
}

void console_abort(std::string_view message, int status) {
  console_check_signal();  // what failed was cut short by the signal
  ending.under_way = true;
  stop_interrupt_timer();
  close_whole_screen();  // the message is for the shell's screen, where it stays
  if (!at_line_start()) put_char('\n');
  put_text(message);
  put_char('\n');
  flush_output();
  if (ending.abort_hook) ending.abort_hook();
  console_exit(status);
}

void console_hand_over() {
  drop_held_utf8();
  flush_output();
  restore_for_good();  // a resume after a stop sets no mode again
}

void console_abort_unbuffered(std::initializer_list<std::string_view> message) {
  ending.under_way = true;  // no signal's end now: it would allocate
  stop_interrupt_timer();
  close_whole_screen();
  write_unbuffered(message);
  if (ending.abort_hook) ending.abort_hook();
  console_exit(1);
}

void console_closed_pipe() {
  if (!terminal.pipe_ignored) end_by_signal(SIGPIPE);
}

void end_by_signal(int sig) {
  ending.under_way = true;
  stop_interrupt_timer();  // the outputs are delivered whole, however slow
  drop_held_utf8();
  flush_output();
  end_console_line();
  if (ending.signal_hook) ending.signal_hook(sig);
  if (ending.abort_hook) ending.abort_hook();
  restore_for_good_after(sig);
  raise_default(sig);
  std::_Exit(128 + sig);
}
