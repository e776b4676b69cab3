// What waiting costs: both programs run in a pseudo-terminal, and at each
// screen that waits for a key this measures the CPU time the program uses
// over three seconds, and during the random display the bytes it sends the
// terminal. A measurement, not a test: nothing fails on a figure.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMeasureSeconds = 3.0;

struct Session {
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // everything the program wrote, for finding the next screen
};

// CPU time the process has used, in seconds: the scheduler's own count in
// nanoseconds, or user and system clock ticks where that is missing.
double cpu_seconds(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  if (sched >> ns) return static_cast<double>(ns) / 1e9;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t paren = line.rfind(')');
  if (paren == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : line.substr(paren + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (fields.size() < 13) return 0;
  return static_cast<double>(std::stoull(fields[11]) + std::stoull(fields[12])) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Reads what the program writes for the given time; returns the bytes read.
size_t pump(Session& s, double seconds) {
  size_t bytes = 0;
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  char buf[65536];
  while (Clock::now() < end) {
    pollfd p{s.master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    ssize_t n = ::read(s.master, buf, sizeof buf);
    if (n <= 0) break;
    bytes += static_cast<size_t>(n);
    s.seen.append(buf, static_cast<size_t>(n));
    if (s.seen.size() > (1u << 20)) s.seen.erase(0, s.seen.size() - 4096);
  }
  return bytes;
}

void wait_for(Session& s, std::string_view text) {
  auto end = Clock::now() + std::chrono::seconds(10);
  while (s.seen.find(text) == std::string::npos) {
    if (Clock::now() > end) {
      std::fprintf(stderr, "the screen with \"%.*s\" did not come\n", static_cast<int>(text.size()), text.data());
      kill(s.pid, SIGKILL);
      std::exit(1);
    }
    pump(s, 0.05);
  }
  s.seen.clear();
}

void type(Session& s, std::string_view keys) {
  if (::write(s.master, keys.data(), keys.size()) < 0) std::exit(1);
}

struct Figure {
  double cpu_share = -1;  // of one core over the measured time; -1: not measured
  double bytes_per_second = 0;
};

// Lets the screen settle, then measures the program while it waits there.
Figure measure(Session& s) {
  pump(s, 0.3);
  double before = cpu_seconds(s.pid);
  auto start = Clock::now();
  size_t bytes = pump(s, kMeasureSeconds);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {(cpu_seconds(s.pid) - before) / seconds, static_cast<double>(bytes) / seconds};
}

Session start(const char* program) {
  Session s;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  s.pid = forkpty(&s.master, nullptr, nullptr, &size);
  if (s.pid < 0) std::exit(1);
  if (s.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return s;
}

void finish(Session& s) {
  kill(s.pid, SIGTERM);
  waitpid(s.pid, nullptr, 0);
  close(s.master);
}

enum Screen { kNotice, kStartPage, kDisplay, kSeedWait, kQuestion, kScreens };
const char* const kScreenNames[kScreens] = {"notice page", "start page, before the key", "random display",
                                            "seed wait (tangleword)", "one-key question"};

// The opening screens, then the program's own way to its first one-key question.
void run(const char* program, bool tangleword, Figure (&figures)[kScreens]) {
  Session s = start(program);
  wait_for(s, "Press any key to continue. ");
  figures[kNotice] = measure(s);
  type(s, "a");
  wait_for(s, "PRESS AN ASTERISK '*' TO STOP ");
  figures[kStartPage] = measure(s);
  type(s, "b");
  figures[kDisplay] = measure(s);
  type(s, "*");
  if (tangleword) {
    wait_for(s, "TO CONTINUE");
    figures[kSeedWait] = measure(s);
    type(s, "x");
    wait_for(s, "put the cryptogram in a file? (Y or N) ");
  } else {
    wait_for(s, "Enter your encode/decode key number");
    pump(s, 0.2);
    type(s, "1234\r");
    wait_for(s, "decode (D) a message? ");
  }
  figures[kQuestion] = measure(s);
  finish(s);
}

void print_share(const Figure& f) {
  if (f.cpu_share < 0)
    std::printf("  %12s", "-");
  else
    std::printf("  %10.2f %%", 100 * f.cpu_share);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TANGLENOTE TANGLEWORD\n", argv[0]);
    return 2;
  }
  Figure note[kScreens], word[kScreens];
  run(argv[1], false, note);
  run(argv[2], true, word);
  std::printf("CPU time over %.0f s at each wait, as a share of one core (80 x 25 terminal)\n", kMeasureSeconds);
  std::printf("%-28s  %12s  %12s\n", "screen", "tanglenote", "tangleword");
  for (int i = 0; i < kScreens; ++i) {
    std::printf("%-28s", kScreenNames[i]);
    print_share(note[i]);
    print_share(word[i]);
    std::printf("\n");
  }
  std::printf("%-28s  %8.1f KiB/s %8.1f KiB/s\n", "sent during the display", note[kDisplay].bytes_per_second / 1024,
              word[kDisplay].bytes_per_second / 1024);
}
