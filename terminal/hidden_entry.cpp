// read_hidden_line: a line typed without echo, such as a key, in the
// terminal's own line editing.
#include <unistd.h>

#include <cerrno>

#include "core/text/editing_keys.hpp"
#include "terminal/console.hpp"
#include "terminal/keyboard.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"

namespace {

constexpr int kInterrupted = -2;  // a signal came first

// The next byte of the entry, or -1 at the end of input. On the keys' descriptor
// the bytes already read ahead come first.
int next_byte(int fd) {
  if (fd == terminal.keys_fd) {
    int typed_ahead = take_read_ahead();
    if (typed_ahead >= 0) return typed_ahead;
  }
  // After a resume the entry starts again.
  if (wait_for_input(-1, fd) == Woken::resume) return kInterrupted;
  unsigned char c;
  ssize_t n = ::read(fd, &c, 1);  // one byte: the rest of the line stays with the terminal
  if (n < 0 && errno == EINTR) return kInterrupted;
  // Ctrl-D reads nothing too; only a hung-up terminal also has no settings.
  termios t;
  if ((n < 0 && errno == EIO) || (n == 0 && tcgetattr(fd, &t) != 0 && errno == EIO)) end_on_hangup();
  return n == 1 ? c : -1;
}

}  // namespace

bool read_hidden_line(int fd, const std::function<void()>& show_prompt, std::string& line) {
  line.clear();
  bool at_terminal = start_hidden_entry(fd);
  const EditingKeys keys = editing_keys_of(terminal.hidden.before);
  show_prompt();
  flush_output();
  bool ended = false;
  for (;;) {
    int c = next_byte(fd);
    if (take_entry_restarted()) {
      line.clear();
      show_prompt();
      flush_output();
    }
    if (c == kInterrupted) continue;
    if (c < 0) break;
    if (c == '\n' || c == '\r') {  // CR: typed ahead while the keys were raw
      ended = true;
      break;
    }
    // The terminal edits what is typed now; keys typed ahead come here as they are.
    Erase erase = at_terminal ? erase_of_key(keys, c) : Erase::none;
    if (erase != Erase::none)
      line.resize(line.size() - erase_size(line, erase));
    else
      line += static_cast<char>(c);
  }
  end_hidden_entry();
  if (ended) {
    if (fd == terminal.keys_fd && terminal.screen_on_tty)
      put_char('\n');
    else if (at_terminal)
      write_or_drop(fd, "\n", 1);
  }
  return ended || !line.empty();
}
