// The console's ways in and out: taking the terminal at start, and every
// end of the run, which gives it back.
#include "console.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "screen.hpp"
#include "terminal.hpp"

namespace {
void (*abort_hook)() = nullptr;  // run before every abnormal end
}  // namespace

void console_open() {
  terminal_open();
  screen_open();
}

void console_set_abort_hook(void (*hook)()) { abort_hook = hook; }

void console_exit(int status) {
  if (!screen.utf8.empty()) drop_held_utf8();
  flush_output();
  give_terminal_back();
  std::exit(status);
}

void console_abort(std::string_view message) {
  if (screen.column != 0) put_char('\n');
  put_text(message);
  put_char('\n');
  flush_output();
  if (abort_hook) abort_hook();
  console_exit(1);
}

void console_abort_unbuffered(std::string_view message) {
  flush_output();
  screen.utf8.clear();  // a held partial character is dropped: showing it would allocate
  screen.utf8_need = 0;
  std::string_view line_end = terminal.screen_on_tty ? "\r\n" : "\n";
  for (std::string_view part : {screen.column != 0 ? line_end : "", message, line_end}) {
    while (!part.empty()) {
      ssize_t n = ::write(STDOUT_FILENO, part.data(), part.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      part.remove_prefix(static_cast<size_t>(n));
    }
  }
  screen.column = 0;
  if (abort_hook) abort_hook();
  console_exit(1);
}

void end_by_signal(int sig) {
  if (abort_hook) abort_hook();
  flush_output();
  give_terminal_back();
  raise_default(sig);
  std::_Exit(128 + sig);
}
