// Times both programs against a plain copy (dd, 256 KiB blocks) and against
// tr on three 256 MiB texts: printable lines with CR LF line ends, the same
// with LF line ends, and lines that hold backspaces. Every contender runs in
// each round, the order turning from round to round, its output (and a
// console file) removed untimed before its run; it prints each median wall
// time, its ratio to the copy and to tr, and each peak resident size, then
// the coding loop the programs choose here. Last, the peak resident size of
// each program on one line of 50 MiB, against the line.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/coding_path.hpp"

namespace {

constexpr size_t kFileSize = 256u << 20;
constexpr size_t kLongLine = 50u << 20;
constexpr double kMemoryAim = 2.2;  // peak resident size at most this many times the line
constexpr int kRounds = 7;

struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::string stdin_path;    // keys or text fed on standard input
  std::string stdout_path;   // where standard output goes: removed before each run unless /dev/null
  std::string output_path;   // the file the contender writes, removed before each run
  std::vector<double> seconds = {};
  long peak_kib = 0;         // the largest peak resident size seen
};

// The texts: printable ASCII lines of 40 to 100 characters, each ended by
// line_end; with backspaces, one to three mistakes a line, each taken back
// by a backspace; or one line of kLongLine characters.
enum class Text { lines, backspaces, one_line };

void make_text(const std::string& path, const std::string& line_end, Text kind) {
  const size_t size = kind == Text::one_line ? kLongLine : kFileSize;
  std::string text;
  text.reserve(size + 256);
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
  while (text.size() < size) {
    size_t length = kind == Text::one_line ? kLongLine : 40 + next() % 61;
    size_t mistakes = kind == Text::backspaces ? 1 + next() % 3 : 0;
    for (size_t i = 0; i < length; ++i) {
      if (mistakes > 0 && next() % (length / mistakes + 1) == 0) {
        text += static_cast<char>(32 + next() % 95);
        text += '\b';
        --mistakes;
      }
      text += static_cast<char>(32 + next() % 95);
    }
    text += line_end;
  }
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void run(Contender& c) {
  // Emptying last round's 256 MiB would time the file system, not the contender.
  unlink(c.output_path.c_str());
  if (c.stdout_path != "/dev/null") unlink(c.stdout_path.c_str());
  sync();
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(c.stdin_path.c_str(), O_RDONLY);
    int out = open(c.stdout_path.c_str(), O_WRONLY | O_CREAT, 0644);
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

std::string machine() {
  std::string model = "an unknown processor";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  utsname u{};
  uname(&u);
  return model + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, Linux " + u.release;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TANGLENOTE TANGLEWORD WORK-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string note = argv[1], word = argv[2], dir = argv[3];
  write_file(dir + "/keys.note", "ab*1234\nen");
  write_file(dir + "/key", "1234\n");
  const std::string out = dir + "/out";
  auto contenders = [&](const std::string& text) {
    return std::vector<Contender>{
        {"copy (dd)", {"dd", "if=" + text, "of=" + out, "bs=256K", "status=none"}, "/dev/null",
         "/dev/null", out},
        {"tr", {"tr", "a-zA-Z", "n-za-mN-ZA-M"}, text, out, out},
        {"tanglenote -e -k", {note, "-e", "-k", dir + "/key", text, out}, "/dev/null", "/dev/null", out},
        {"  plain loop", {note, "--coding-path=plain", "-e", "-k", dir + "/key", text, out}, "/dev/null",
         "/dev/null", out},
        {"tangleword -s", {word, "-s", "1234", text, out}, "/dev/null", "/dev/null", out},
        {"dialogue, null", {note, text, out}, dir + "/keys.note", "/dev/null", out},
        {"dialogue, file", {note, text, out}, dir + "/keys.note", dir + "/console", out},
    };
  };

  std::printf("Measured on %s\n", machine().c_str());
  std::printf("The programs code with the %s loop here.\n\n", coding_path_name(chosen_coding_path()));
  struct File {
    const char* name;
    const char* line_end;
    Text kind;
  };
  for (const File& file : {File{"CR LF lines", "\r\n", Text::lines}, File{"LF lines", "\n", Text::lines},
                           File{"CR LF lines with backspaces", "\r\n", Text::backspaces}}) {
    const std::string text = dir + "/in.txt";
    make_text(text, file.line_end, file.kind);
    std::vector<Contender> all = contenders(text);
    for (int round = 0; round < kRounds; ++round)
      for (size_t i = 0; i < all.size(); ++i) run(all[(i + static_cast<size_t>(round)) % all.size()]);
    const double copy = median(all[0].seconds), tr = median(all[1].seconds);
    std::printf("%zu MiB of %s, median of %d alternating runs\n", kFileSize >> 20, file.name, kRounds);
    std::printf("%-18s %9s %9s %9s %12s\n", "contender", "seconds", "vs copy", "vs tr", "peak RSS");
    for (const Contender& c : all)
      std::printf("%-18s %9.4f %9.2f %9.2f %8ld KiB\n", c.name.c_str(), median(c.seconds),
                  median(c.seconds) / copy, median(c.seconds) / tr, c.peak_kib);
    std::printf("\n");
    unlink(text.c_str());
  }
  unlink(out.c_str());
  unlink((dir + "/console").c_str());

  const std::string line = dir + "/line.txt";
  make_text(line, "\r\n", Text::one_line);
  std::vector<Contender> all = contenders(line);
  std::printf("one line of %zu MiB: peak RSS against the line (aim: under %.1f)\n", kLongLine >> 20,
              kMemoryAim);
  for (size_t i : {2, 4}) {
    run(all[i]);
    double ratio = static_cast<double>(all[i].peak_kib) * 1024 / static_cast<double>(kLongLine);
    std::printf("%-18s %9ld KiB %6.2f  %s\n", all[i].name.c_str(), all[i].peak_kib, ratio,
                ratio < kMemoryAim ? "ok" : "OVER");
  }
  unlink(line.c_str());
  unlink(out.c_str());
}
