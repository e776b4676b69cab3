#include "core/io/descriptors.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
bool no_signal_pending() { return false; }
bool (*pending_hook)() = no_signal_pending;  // installed by the terminal layer
void no_wait_hook(int) {}
WaitHook wait_hook = no_wait_hook;  // installed by the terminal layer, or by a screen while its text is read
}  // namespace

WaitHook set_wait_hook(WaitHook hook) {
  WaitHook before = wait_hook == no_wait_hook ? nullptr : wait_hook;
  wait_hook = hook != nullptr ? hook : no_wait_hook;
  return before;
}

void set_signal_pending_hook(bool (*pending)()) { pending_hook = pending != nullptr ? pending : no_signal_pending; }

bool signal_pending() { return pending_hook(); }
void before_wait(int fd) { wait_hook(fd); }

bool would_wait(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

int open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: those below it are open.
    if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) < 0) return errno;
  }
  return 0;
}

bool names_own_descriptor(const std::string& name, int fd) {
  std::string own = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  std::string path = name;
  // Each link in turn, its folder resolved: /proc/self and /dev/fd are links too.
  for (int hops = 0; hops < 40; ++hops) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return false;
    std::string full = std::string(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + last;
    std::free(real);
    if (full == own) return true;
    // Not followed further: /proc's fd links lead to the file itself.
    if (full.rfind("/proc/", 0) == 0) return false;
    char target[4096];
    ssize_t n = readlink(full.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) == sizeof target) return false;
    std::string link(target, static_cast<size_t>(n));
    path = link[0] == '/' ? link : full.substr(0, full.rfind('/') + 1) + link;
  }
  return false;
}
