// read_hidden_line: a line typed unseen on a terminal of its own, as a
// passphrase is; the terminal's own line editing works as usual.
#include <unistd.h>

#include <cerrno>

#include "console.hpp"
#include "terminal.hpp"

namespace {

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the prompt is lost; the entry still works
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

bool read_hidden_line(int fd, std::string_view prompt, std::string& line) {
  line.clear();
  write_all(fd, prompt);
  hide_echo(fd);
  bool got = false;
  for (;;) {
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // Ctrl-D with nothing typed
    got = true;
    std::string_view part(buf, static_cast<size_t>(n));
    size_t end = part.find('\n');
    line.append(part.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  show_echo();
  write_all(fd, "\n");  // Enter was not echoed either
  return got;
}
