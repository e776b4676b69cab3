// Times tanglenote --find-key on 64 KiB of encoded English-like text, with
// every processor and held to one (taskset -c 0), in alternating runs: the
// median wall times and their spread, and whether the key came first.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes a prose sample and a key file, has the given program encode the sample once, then times
// repeated key searches on that one encoded file. Each search goes through run(), which forks,
// execs and waits, and overwrites the same keys.txt, so the key check at the end reads what the
// last search wrote. The exit status depends on that check and on the searches' own statuses; a
// missed time aim is only printed.
constexpr size_t kSampleSize = 64u << 10;
constexpr int kRounds = 9;
constexpr int kKey = -12345;

// Common words in an order of their own: letters and pairs as prose has them.
std::string make_prose() {
  const char* words[] = {"the",   "of",    "and",   "to",      "in",     "a",      "is",      "that",   "for",
                         "it",    "as",    "was",   "with",    "be",     "by",     "on",      "not",    "he",
                         "this",  "are",   "or",    "his",     "from",   "at",     "which",   "but",    "have",
                         "an",    "had",   "they",  "you",     "were",   "their",  "one",     "all",    "we",
                         "can",   "her",   "has",   "there",   "been",   "if",     "more",    "when",   "will",
                         "would", "who",   "so",    "no",      "people", "water",  "house",   "little", "time",
                         "long",  "under", "river", "morning", "letter", "garden", "through", "between"};
  std::string text;
  // A fixed seed gives the same text on each run of the benchmark, so timings stay comparable.
  uint32_t state = 2026;
  size_t column = 0;
  while (text.size() < kSampleSize + 4096) {
    state = state * 1103515245u + 12345u;
    // Takes the high half of the state, since the low bits of a generator modulo a power of two
    // repeat after short cycles.
    std::string word = words[(state >> 16) % (sizeof words / sizeof *words)];
    // The space to come is not counted: at column 65 a five-letter word passes (70), and the line
    // ends at 71 before its full stop.
    if (column + word.size() > 70) {
      text += ".\r\n";
      column = 0;
    } else if (column > 0) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return text + "\r\n";
}

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// child opens the file.
void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs the program with standard output into out, on the first CPU alone
// when one_cpu; its exit status.
int run(const std::vector<std::string>& args, const std::string& out, bool one_cpu = false) {
  pid_t pid = fork();
  if (pid == 0) {
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    // Set in the child, the affinity survives execv and leaves this process free to use every
    // processor.
    if (one_cpu && sched_setaffinity(0, sizeof first, &first) != 0) _exit(127);
    if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit keeps the child from flushing output buffers copied from
    // the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TANGLENOTE WORK-DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string note = argv[1], dir = argv[2];
  write_file(dir + "/prose.txt", make_prose());
  write_file(dir + "/prose.key", std::to_string(kKey) + "\n");
  if (run({note, "-e", "-k", dir + "/prose.key", dir + "/prose.txt", dir + "/prose.enc"}, "/dev/null") != 0) {
    std::fprintf(stderr, "encoding failed\n");
    return 1;
  }
  std::vector<double> seconds[2];  // every processor, one
  int status = 0;
  for (int round = 0; round < kRounds; ++round)
    for (int one_cpu = 0; one_cpu < 2; ++one_cpu) {
      auto start = std::chrono::steady_clock::now();
      // One failing search keeps status non-zero; the bits mix, so exits 1 and 2 would print as 3.
      status |= run({note, "--find-key", dir + "/prose.enc"}, dir + "/keys.txt", one_cpu == 1);
      seconds[one_cpu].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  std::ifstream found(dir + "/keys.txt");
  std::string first;
  // Without the file or any output, first stays empty and the key counts as not found.
  std::getline(found, first, '\t');
  bool right = first == std::to_string(kKey);
  std::printf("--find-key on %zu KiB, every key, %d alternating runs each (key %s, status %d):\n", kSampleSize >> 10,
              kRounds, right ? "found" : "NOT FOUND", status);
  const char* held[2] = {"every processor", "one CPU (taskset -c 0)"};
  // Every processor: the aim holds where there are eight or more.
  const double aims[2] = {0.02, 0.1};
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  for (int one_cpu = 0; one_cpu < 2; ++one_cpu) {
    std::vector<double>& s = seconds[one_cpu];
    std::sort(s.begin(), s.end());
    // With nine sorted runs this is index 4, and the middle half printed below runs from index 2
    // to 6.
    const double median = s[s.size() / 2];
    const bool counts = one_cpu == 1 || processors >= 8;
    std::printf("  %-24s median %.3f s (middle half %.3f to %.3f); aim at most %.2f s: %s\n", held[one_cpu], median,
                s[s.size() / 4], s[s.size() * 3 / 4], aims[one_cpu],
                !counts                   ? "not held here (fewer than 8 processors)"
                : median <= aims[one_cpu] ? "met"
                                          : "MISSED");
  }
  return right && status == 0 ? 0 : 1;
}
