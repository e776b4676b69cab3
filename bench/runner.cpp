// Times both programs and tr on a large text file with CR LF line ends and on
// its twin with LF line ends: the median wall time of several alternating
// runs, as a ratio to tr's, and each one's peak resident size. Then the peak
// resident size of each program on one line of 50 MiB, against the line.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileSize = 32u << 20;
constexpr size_t kLongLine = 50u << 20;
constexpr double kMemoryAim = 2.2;  // peak resident size at most this many times the line
constexpr int kRounds = 5;

struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::string stdin_path;    // keys or text fed on standard input
  std::string stdout_path;   // where standard output goes
  std::string output_path;   // the file the contender writes, removed before each run
  std::vector<double> seconds;
  long peak_kib = 0;         // the largest peak resident size seen
};

// Printable ASCII lines of 40 to 100 characters, each ended by line_end; or
// one line of kLongLine characters.
void make_text(const std::string& path, const std::string& line_end, bool one_line = false) {
  std::string text;
  text.reserve((one_line ? kLongLine : kFileSize) + 128);
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
  while (text.size() < (one_line ? kLongLine : kFileSize)) {
    size_t length = one_line ? kLongLine : 40 + next() % 61;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(32 + next() % 95);
    text += line_end;
  }
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void run(Contender& c) {
  // Emptying last round's 32 MiB would time the file system, not the contender.
  unlink(c.output_path.c_str());
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(c.stdin_path.c_str(), O_RDONLY);
    int out = open(c.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<char*> argv;
    for (std::string& a : c.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", c.name.c_str());
    std::exit(1);
  }
  c.seconds.push_back(seconds);
  c.peak_kib = std::max(c.peak_kib, usage.ru_maxrss);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TANGLENOTE TANGLEWORD WORK-DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string dir = argv[3];
  write_file(dir + "/keys.note", "ab*1234\nen");
  write_file(dir + "/keys.word", "ab*R1234\nn");
  auto contenders = [&](const std::string& text) {
    return std::vector<Contender>{
        {"tr", {"tr", "a-zA-Z", "n-za-mN-ZA-M"}, text, dir + "/out.tr", dir + "/out.tr", {}, 0},
        {"tanglenote", {argv[1], text, dir + "/out.enc"}, dir + "/keys.note", "/dev/null",
         dir + "/out.enc", {}, 0},
        {"tangleword", {argv[2], text, dir + "/out.txt"}, dir + "/keys.word", "/dev/null",
         dir + "/out.txt", {}, 0},
    };
  };

  for (const char* line_end : {"\r\n", "\n"}) {
    bool crlf = line_end[0] == '\r';
    std::string text = dir + (crlf ? "/in.txt" : "/in-lf.txt");
    make_text(text, line_end);
    std::vector<Contender> all = contenders(text);
    for (int round = 0; round < kRounds; ++round)
      for (size_t i = 0; i < all.size(); ++i) run(all[(i + static_cast<size_t>(round)) % all.size()]);
    double tr = median(all[0].seconds);
    std::printf("%zu MiB of %s lines, median of %d alternating runs\n", kFileSize >> 20,
                crlf ? "CR LF" : "LF", kRounds);
    std::printf("%-12s %10s %10s %12s\n", "program", "seconds", "vs tr", "peak RSS");
    for (const Contender& c : all)
      std::printf("%-12s %10.4f %10.2f %9ld KiB\n", c.name.c_str(), median(c.seconds),
                  median(c.seconds) / tr, c.peak_kib);
    std::printf("\n");
  }

  std::string line = dir + "/line.txt";
  make_text(line, "\r\n", true);
  std::vector<Contender> all = contenders(line);
  std::printf("one line of %zu MiB: peak RSS against the line (aim: under %.1f)\n", kLongLine >> 20,
              kMemoryAim);
  for (size_t i = 1; i < all.size(); ++i) {
    run(all[i]);
    double ratio = static_cast<double>(all[i].peak_kib) * 1024 / static_cast<double>(kLongLine);
    std::printf("%-12s %9ld KiB %6.2f  %s\n", all[i].name.c_str(), all[i].peak_kib, ratio,
                ratio < kMemoryAim ? "ok" : "OVER");
  }
  unlink(line.c_str());
}
