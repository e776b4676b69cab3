#include "terminal/whole_screen.hpp"

#include <unistd.h>

#include "terminal/screen.hpp"
#include "terminal/sequences.hpp"
#include "terminal/terminal.hpp"

namespace {
bool taken = false;  // a screen of its own is open
}  // namespace

bool open_whole_screen(int fd) {
  if (!isatty(fd) || !term_names_a_screen() || !terminal_take(fd)) return false;
  use_whole_terminal(true);
  flush_output();
  note_alternate_screen(true);  // before it is shown: a signal then leaves it all the same
  flush_output_and(kEnterAlternateScreen);
  clear_screen();
  taken = true;
  return true;
}

void close_whole_screen() {
  if (!taken) return;
  taken = false;
  flush_output();
  terminal_give_back();
  use_whole_terminal(false);
}
