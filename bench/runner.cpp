// What a user meets, timed side by side: dd, cat, tr, both programs in batch
// mode, the plain coding loop and tanglenote's dialogue, each to a file, to
// /dev/null and through a pipe into cat, on 256 MiB of CR LF lines and of LF
// lines; every figure unpinned, then with the run held to two CPUs and to
// one. Every contender runs in each round, the order turning from round to
// round, each output removed untimed before its run. Then 10 MiB of NUL
// bytes on each coding path, and a tiny run's start-up against cat's. It
// prints the machine with each median and its spread (the range of the
// middle half of the runs, against the median), and each aim against its
// median ratio. Last, the peak resident size of each program on one line of
// 50 MiB, against the line. BENCH_BEFORE_NOTE and BENCH_BEFORE_WORD may name
// an earlier build of each program, to hold this one to on every row.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/text/coding_path.hpp"

namespace {

constexpr size_t kFileSize = 256u << 20;
constexpr size_t kLongLine = 50u << 20;
constexpr size_t kNulSize = 10u << 20;
constexpr double kMemoryAim = 2.2;  // peak resident size at most this many times the line
constexpr int kTinyRuns = 400;      // start-ups timed, each program in turn

// Where a contender's output goes.
enum class To { file, null, pipe };
constexpr To kDestinations[] = {To::file, To::null, To::pipe};
constexpr const char* kDestinationNames[] = {"to a file", "to /dev/null", "into | cat"};
// The contenders the aims name, by their place in contenders().
constexpr size_t kTr = 2, kNote = 3, kWord = 5;

// The CPUs a run is held to: all, the first two, the first one.
struct Cpus {
  const char* name;
  int count;  // 0: unpinned
};
constexpr Cpus kCpus[] = {{"unpinned", 0}, {"two CPUs (taskset -c 0,1)", 2}, {"one CPU (taskset -c 0)", 1}};

// One run: the program's arguments with OUT where its output file goes (none
// for standard output), what it reads on standard input.
struct Contender {
  std::string name;
  std::vector<std::string> argv;  // "OUT" stands for the output's name
  std::string stdin_path;
  bool pipes = true;  // can write into a pipe
};

struct Timing {
  std::vector<double> seconds;
  long peak_kib = 0;
};

int run_rounds() {
  const char* rounds = std::getenv("BENCH_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 7;
}

void hold_to(int cpus) {
  if (cpus == 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c = 0; c < cpus; ++c) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

[[noreturn]] void exec_in_child(std::vector<std::string> argv, int in, int out, int cpus) {
  hold_to(cpus);
  if (in < 0 || out < 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  const int null = open("/dev/null", O_WRONLY);  // the notes of each run are not the figures
  if (null >= 0) dup2(null, 2);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Runs c with its output to `to` (a file at out_path), held to cpus; the wall time.
double run(const Contender& c, To to, const std::string& out_path, int cpus, Timing& timing) {
  // Emptying last round's 256 MiB would time the file system, not the contender.
  unlink(out_path.c_str());
  sync();
  const std::string out = to == To::file ? out_path : "/dev/null";
  // OUT (or of=OUT) names the output; into a pipe it is left out, and the
  // contender writes standard output. One without it always does.
  std::vector<std::string> argv;
  bool named_output = false;
  for (const std::string& a : c.argv) {
    const size_t at = a.size() >= 3 ? a.size() - 3 : 0;
    if (a.compare(at, std::string::npos, "OUT") != 0) {
      argv.push_back(a);
      continue;
    }
    named_output = true;
    if (to != To::pipe) argv.push_back(a.substr(0, at) + out);
  }
  const std::string stdout_path = named_output ? "/dev/null" : out;  // the dialogue's console too
  int pipe_ends[2] = {-1, -1};
  if (to == To::pipe && pipe(pipe_ends) != 0) std::exit(1);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(c.stdin_path.c_str(), O_RDONLY);
    const int o = to == To::pipe ? pipe_ends[1] : open(stdout_path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (to == To::pipe) close(pipe_ends[0]);
    exec_in_child(argv, in, o, cpus);
  }
  pid_t reader = -1;
  if (to == To::pipe) {
    reader = fork();
    if (reader == 0) {
      close(pipe_ends[1]);
      exec_in_child({"cat"}, pipe_ends[0], open("/dev/null", O_WRONLY), cpus);
    }
    close(pipe_ends[0]);
    close(pipe_ends[1]);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  int reader_status = 0;
  if (reader > 0) waitpid(reader, &reader_status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reader_status != 0) {
    std::fprintf(stderr, "%s failed\n", c.name.c_str());
    std::exit(1);
  }
  timing.seconds.push_back(seconds);
  timing.peak_kib = std::max(timing.peak_kib, usage.ru_maxrss);
  return seconds;
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}
double median(const std::vector<double>& v) { return quantile(v, 0.5); }
// The middle half's range against the median, in percent.
double spread(const std::vector<double>& v) { return 100 * (quantile(v, 0.75) - quantile(v, 0.25)) / median(v); }

std::string read_first_line(const char* path, const char* key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return line.substr(line.find(':') + 2);
  return "";
}

void print_machine() {
  utsname u{};
  uname(&u);
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("Machine: %s, %ld CPUs online, Linux %s\n", read_first_line("/proc/cpuinfo", "model name").c_str(),
              sysconf(_SC_NPROCESSORS_ONLN), u.release);
  std::printf("Load at the start (1, 5, 15 minutes): %s\n", load.substr(0, load.find(' ', 15)).c_str());
  std::printf("The programs code with the %s loop here.\n", coding_path_name(chosen_coding_path()));
  std::printf("Each figure: the median of the runs, and (in brackets) the middle half's range against it.\n\n");
}

// The texts: printable ASCII lines of 40 to 100 characters, each ended by
// line_end; or one line of kLongLine characters.
void make_text(const std::string& path, const std::string& line_end, bool one_line) {
  const size_t size = one_line ? kLongLine : kFileSize;
  std::string text;
  text.reserve(size + 256);
  uint32_t state = 12345;
  auto draw = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
  while (text.size() < size) {
    const size_t length = one_line ? kLongLine : 40 + draw() % 61;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(32 + draw() % 95);
    text += line_end;
  }
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Paths {
  std::string note, word, dir;
  std::string key() const { return dir + "/key"; }
  std::string keys() const { return dir + "/keys.note"; }
  std::string out() const { return dir + "/out"; }
};

std::vector<Contender> contenders(const Paths& p, const std::string& text) {
  return {
      {"dd bs=256K", {"dd", "if=" + text, "of=OUT", "bs=256K", "status=none"}, "/dev/null"},
      {"cat", {"cat", text}, "/dev/null"},
      {"tr", {"tr", "a-zA-Z", "n-za-mN-ZA-M"}, text},
      {"tanglenote -e -k", {p.note, "-e", "-k", p.key(), text, "OUT"}, "/dev/null"},
      {"  plain loop", {p.note, "--coding-path=plain", "-e", "-k", p.key(), text, "OUT"}, "/dev/null"},
      {"tangleword -s", {p.word, "-s", "1234", text, "OUT"}, "/dev/null"},
      {"dialogue", {p.note, text, "OUT"}, p.keys(), false},
  };
}

// The builds to hold these to, when BENCH_BEFORE_NOTE and BENCH_BEFORE_WORD
// name them: the same runs, after the others.
std::vector<Contender> contenders_before(const Paths& p, const std::string& text) {
  std::vector<Contender> all;
  if (const char* note = std::getenv("BENCH_BEFORE_NOTE"))
    all.push_back({"note before", {note, "-e", "-k", p.key(), text, "OUT"}, "/dev/null"});
  if (const char* word = std::getenv("BENCH_BEFORE_WORD"))
    all.push_back({"word before", {word, "-s", "1234", text, "OUT"}, "/dev/null"});
  return all;
}

// A median ratio against its aim, and the limit no single run should pass.
void print_aim(const std::string& row, double ratio, double aim, double limit) {
  const char* verdict = ratio <= aim ? "met" : ratio <= limit ? "under the limit, not the aim" : "MISSED";
  std::printf("  %-52s %5.2f  aim %.2f, at most %.2f: %s\n", row.c_str(), ratio, aim, limit, verdict);
}

// Every contender in every destination, held to cpus: the medians.
void time_text(const Paths& p, const char* name, const std::string& line_end) {
  const std::string text = p.dir + "/in.txt";
  make_text(text, line_end, false);
  std::vector<Contender> all = contenders(p, text);
  const size_t ours = all.size();  // the contenders before them are this build's
  for (Contender& c : contenders_before(p, text)) all.push_back(c);
  const int rounds = run_rounds();
  for (const Cpus& cpus : kCpus) {
    std::vector<std::vector<Timing>> times(all.size(), std::vector<Timing>(3));
    for (int round = 0; round < rounds; ++round)
      for (size_t k = 0; k < all.size(); ++k) {
        const size_t i = (k + static_cast<size_t>(round)) % all.size();
        for (size_t d = 0; d < 3; ++d)
          if (kDestinations[d] != To::pipe || all[i].pipes)
            run(all[i], kDestinations[d], p.out(), cpus.count, times[i][d]);
      }
    auto m = [&](size_t i, size_t d) { return median(times[i][d].seconds); };
    std::printf("%zu MiB of %s, %s, %d alternating rounds\n", kFileSize >> 20, name, cpus.name, rounds);
    std::printf("%-17s %-21s %-21s %-29s %9s\n", "contender", "to a file (vs dd)", "to /dev/null (vs dd)",
                "into | cat (vs tr, vs dd)", "peak RSS");
    for (size_t i = 0; i < all.size(); ++i) {
      std::printf("%-17s", all[i].name.c_str());
      for (size_t d = 0; d < 3; ++d) {
        if (times[i][d].seconds.empty()) {
          std::printf(" %-21s", "-");
          continue;
        }
        char cell[64];
        if (kDestinations[d] == To::pipe)
          std::snprintf(cell, sizeof cell, "%.3f (%.0f%%) %.2f %.2f", m(i, d), spread(times[i][d].seconds),
                        m(i, d) / m(2, d), m(i, d) / m(0, d));
        else
          std::snprintf(cell, sizeof cell, "%.3f (%.0f%%) %.2f", m(i, d), spread(times[i][d].seconds),
                        m(i, d) / m(0, d));
        std::printf(kDestinations[d] == To::pipe ? " %-29s" : " %-21s", cell);
      }
      std::printf(" %5ld KiB\n", times[i][0].peak_kib);
    }
    std::printf("Against the aims (%s, medians):\n", cpus.name);
    for (size_t i : {kNote, kWord}) {
      const std::string who = all[i].name;
      print_aim(who + " to a file, vs dd bs=256K", m(i, 0) / m(0, 0), 0.9, 1.0);
      print_aim(who + " to /dev/null, vs dd", m(i, 1) / m(0, 1), 1.8, 2.0);
      print_aim(who + " into | cat, vs tr | cat", m(i, 2) / m(kTr, 2), 0.9, 1.0);
      print_aim(who + " into | cat, vs dd | cat", m(i, 2) / m(0, 2), 0.9, 1.0);
    }
    // No slower than the builds before, on every row they share.
    for (size_t b = ours; b < all.size(); ++b) {
      const size_t i = all[b].name == "note before" ? kNote : kWord;
      for (size_t d = 0; d < 3; ++d)
        print_aim(all[i].name + " " + kDestinationNames[d] + ", vs the build before", m(i, d) / m(b, d), 1.0, 1.05);
    }
    std::printf("\n");
  }
  unlink(text.c_str());
  unlink(p.out().c_str());
}

// 10 MiB of NUL bytes, no byte of which has a code: each path against the plain loop.
void time_nul_bytes(const Paths& p) {
  const std::string text = p.dir + "/nul.txt";
  write_file(text, std::string(kNulSize, '\0'));
  std::vector<Contender> all;
  for (CodingPath path : kCodingPaths)
    if (machine_has(path))
      all.push_back({coding_path_name(path),
                     {p.note, std::string("--coding-path=") + coding_path_name(path), "-e", "-k", p.key(), text, "OUT"},
                     "/dev/null"});
  std::vector<Timing> times(all.size());
  for (int round = 0; round < run_rounds(); ++round)
    for (size_t k = 0; k < all.size(); ++k) {
      const size_t i = (k + static_cast<size_t>(round)) % all.size();
      run(all[i], To::file, p.out(), 0, times[i]);
    }
  std::printf("%zu MiB of NUL bytes (none has a code), to a file, each coding path\n", kNulSize >> 20);
  for (size_t i = 0; i < all.size(); ++i)
    std::printf("%-17s %.3f (%.0f%%) %.2f times the plain loop\n", all[i].name.c_str(), median(times[i].seconds),
                spread(times[i].seconds), median(times[i].seconds) / median(times[0].seconds));
  std::printf("\n");
  unlink(text.c_str());
  unlink(p.out().c_str());
}

// A tiny run's start-up: a one-line text through each, in turn, against cat.
void time_start_up(const Paths& p) {
  const std::string text = p.dir + "/tiny.txt";
  write_file(text, "hello\r\n");
  const std::vector<Contender> all = {
      {"cat", {"cat", text}, "/dev/null"},
      {"tanglenote -e -k", {p.note, "-e", "-k", p.key(), text, "OUT"}, "/dev/null"},
      {"tangleword -s", {p.word, "-s", "1234", text, "OUT"}, "/dev/null"},
      {"tanglenote --help", {p.note, "--help"}, "/dev/null"},
  };
  std::vector<Timing> times(all.size());
  for (int round = 0; round < kTinyRuns; ++round)
    for (size_t i = 0; i < all.size(); ++i) run(all[i], To::null, p.out(), 0, times[i]);
  std::printf("A tiny batch run's start-up, %d runs each in turn, to /dev/null\n", kTinyRuns);
  for (size_t i = 0; i < all.size(); ++i)
    std::printf("%-17s %.3f ms (%.0f%%) %.2f times cat\n", all[i].name.c_str(), 1000 * median(times[i].seconds),
                spread(times[i].seconds), median(times[i].seconds) / median(times[0].seconds));
  std::printf("Against the aims (medians):\n");
  for (size_t i = 1; i < 3; ++i)
    print_aim(all[i].name + " start-up, vs cat", median(times[i].seconds) / median(times[0].seconds), 1.2, 1.2);
  std::printf("\n");
  unlink(text.c_str());
}

void peak_memory(const Paths& p) {
  const std::string line = p.dir + "/line.txt";
  make_text(line, "\r\n", true);
  const std::vector<Contender> all = contenders(p, line);
  std::printf("one line of %zu MiB: peak RSS against the line (aim: under %.1f)\n", kLongLine >> 20, kMemoryAim);
  for (size_t i : {3, 5}) {
    Timing t;
    run(all[i], To::file, p.out(), 0, t);
    const double ratio = static_cast<double>(t.peak_kib) * 1024 / static_cast<double>(kLongLine);
    std::printf("%-17s %9ld KiB %6.2f  %s\n", all[i].name.c_str(), t.peak_kib, ratio,
                ratio < kMemoryAim ? "ok" : "OVER");
  }
  unlink(line.c_str());
  unlink(p.out().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TANGLENOTE TANGLEWORD WORK-DIRECTORY\n", argv[0]);
    return 2;
  }
  const Paths p{argv[1], argv[2], argv[3]};
  write_file(p.keys(), "ab*1234\nen");
  write_file(p.key(), "1234\n");
  print_machine();
  time_text(p, "CR LF lines", "\r\n");
  time_text(p, "LF lines", "\n");
  time_nul_bytes(p);
  time_start_up(p);
  peak_memory(p);
}
