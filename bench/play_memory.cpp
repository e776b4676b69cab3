// The game's peak memory: tangleword --play on texts of 1 MiB and 10 MiB (in
// lines of words, and as one line), beside a small one and one it refuses, run in a pseudo-terminal until its first
// screen is drawn, then left with Esc; the peak resident size comes from the
// kernel's account of the ended child. A measurement, not a test.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Words in lines of about 60 columns, or all on one line.
std::string make_text(size_t size, bool one_line) {
  const char* words[] = {"the", "quick", "brown", "fox",     "jumps",   "over", "a",      "lazy",
                         "dog", "while", "seven", "wizards", "quietly", "mend", "broken", "lanterns"};
  std::string text;
  size_t column = 0, n = 0;
  while (text.size() < size) {
    std::string word = words[(n * 7 + n / 16) % 16];
    ++n;
    if (!one_line && column + word.size() > 60) {
      text += '\n';
      column = 0;
    } else if (column > 0) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  text.resize(size - 1);
  return text + "\n";
}

struct Run {
  bool drawn = false;
  double first_draw_s = 0;
  long peak_kib = 0;
  int status = -1;
};

Run play(const std::string& program, const std::string& file, const std::string& state) {
  Run run;
  int master = -1;
  winsize size{25, 80, 0, 0};
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    execl(program.c_str(), program.c_str(), "--play", "--new", "-s", "1", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  char buffer[65536];
  while (std::chrono::duration<double>(Clock::now() - start).count() < 60) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (seen.find("Esc: leave") != std::string::npos || seen.find("Esc leave") != std::string::npos) {
      run.drawn = true;
      run.first_draw_s = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    if (seen.size() > 4096) seen.erase(0, seen.size() - 4096);
  }
  if (write(master, "\033", 1) != 1) kill(pid, SIGTERM);
  // Drained while it leaves, so its last writes never block.
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0 && read(master, buffer, sizeof buffer) <= 0) {
      wait4(pid, &status, 0, &usage);
      break;
    }
  }
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TANGLEWORD WORK_FOLDER\n", argv[0]);
    return 2;
  }
  std::string program = argv[1], folder = argv[2];
  std::printf("tangleword --play: peak memory to the first screen\n");
  std::printf("%-22s %10s %12s %8s %12s %7s\n", "text", "bytes", "peak (MiB)", "x text", "first draw", "status");
  // A small text for the program's own size, and one past what a game takes.
  for (size_t kib : {1, 1024, 10240, 20480})
    for (bool one_line : {false, true}) {
      if (kib == 1 && one_line) continue;
      size_t size = kib << 10;
      double mib = static_cast<double>(size) / (1 << 20);
      std::string file = folder + "/play_memory.txt";
      std::ofstream(file, std::ios::binary) << make_text(size, one_line);
      Run run = play(program, file, folder + "/play_memory_state");
      std::string name = (kib < 1024 ? std::to_string(kib) + " KiB" : std::to_string(kib / 1024) + " MiB") +
                         (one_line ? ", one line" : ", lines");
      double peak = static_cast<double>(run.peak_kib) / 1024.0;
      std::string ratio = kib < 1024 ? "-" : std::to_string(peak / mib).substr(0, 4);
      std::string draw = run.drawn ? std::to_string(run.first_draw_s).substr(0, 4) + "s" : "refused";
      std::printf("%-22s %10zu %12.1f %8s %12s %7d\n", name.c_str(), size, peak, ratio.c_str(), draw.c_str(),
                  run.status);
      std::remove(file.c_str());
    }
  return 0;
}
