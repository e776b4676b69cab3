// Measures tangleword --solve on passages written for it, each enciphered
// with a random key: spaced as written and cut at 40, 60, 100 and 200
// letters; its letters alone in groups of five, at 100, 200 and 400; and in
// one run, at 200 (a passage too short goes on with the next). How often
// every letter comes back, how often a wrong solution is claimed (status 0),
// and the wall time of whole runs, four at once; then letter by letter, how
// many of the wrong letters the run doubted.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// How the puzzle stands: as written, in groups of five letters, in one run.
enum class Kind { kSpaced, kGroups, kRun };
struct Row {
  Kind kind;
  size_t letters;
};
constexpr Row kRows[] = {{Kind::kSpaced, 40},  {Kind::kSpaced, 60},  {Kind::kSpaced, 100}, {Kind::kSpaced, 200},
                         {Kind::kGroups, 100}, {Kind::kGroups, 200}, {Kind::kGroups, 400}, {Kind::kRun, 200}};
constexpr const char* kKindNames[] = {"spaced", "groups of five", "one run"};
constexpr size_t kGroup = 5;
constexpr size_t kAtOnce = 4;

using Clock = std::chrono::steady_clock;

// The passage up to the end of the word in which it reaches `letters` letters.
std::string cut(const std::string& text, size_t letters) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::isalpha(static_cast<unsigned char>(text[i]))) {
      ++n;
    } else if (n >= letters) {
      return text.substr(0, i);
    }
  }
  return text;
}

std::string encipher(const std::string& text, const std::array<char, 26>& key) {
  std::string out = text;
  for (char& c : out)
    if (std::isalpha(static_cast<unsigned char>(c))) c = key[static_cast<size_t>(std::toupper(c) - 'A')];
  return out;
}

// The first `letters` letters of text, capitals, in groups of `group` (one
// run for 0).
std::string letters_only(const std::string& text, size_t letters, size_t group) {
  std::string out;
  size_t n = 0;
  for (char c : text)
    if (std::isalpha(static_cast<unsigned char>(c)) && n < letters) {
      if (group > 0 && n > 0 && n % group == 0) out += ' ';
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ++n;
    }
  return out;
}

size_t count_letters(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }));
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Job {
  Row row;                   // the kind and the letters the passage was cut at
  std::string plain;         // the passage as cut
  std::string puzzle;        // its file
  std::string solved;        // the solution's file
  std::string said;          // its standard error's file
  std::array<char, 26> key;  // the plain letter each cipher letter stands for
  pid_t pid = -1;
  Clock::time_point start;
  double seconds = 0;
  int status = -1;
};

pid_t start(const std::string& program, Job& job) {
  job.start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int said = open(job.said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(said, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), "--solve", job.puzzle.c_str(), job.solved.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Which cipher letters the run read wrong and which it doubted, from the
// key's lines on its standard error (the third only when some are doubted).
struct Read {
  size_t letters = 0, wrong = 0, doubted = 0, doubted_wrong = 0;
};
Read read_of(const Job& job) {
  Read read;
  std::string said = read_all(job.said);
  size_t at = said.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
  if (at == std::string::npos) return read;
  std::string key = said.substr(at + 27, 26);
  size_t marks_at = at + 27 + 27;
  std::string marks = said.substr(marks_at, said.find('\n', marks_at) - marks_at);
  if (marks.find_first_not_of("? ") != std::string::npos) marks.clear();
  for (size_t c = 0; c < key.size(); ++c) {
    if (key[c] == '.') continue;
    bool wrong = key[c] != job.key[c], doubted = c < marks.size() && marks[c] == '?';
    ++read.letters;
    read.wrong += wrong;
    read.doubted += doubted;
    read.doubted_wrong += doubted && wrong;
  }
  return read;
}

// "3 of 40 (7.5%)", or "0 of 0".
std::string part_of(size_t part, size_t whole, int decimals) {
  if (whole == 0) return "0 of 0";
  char text[64];
  std::snprintf(text, sizeof text, "%zu of %zu (%.*f%%)", part, whole, decimals,
                100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

// The doubts per letter: the wrong letters doubted, the sure ones wrong, and
// what status 0 claims.
void print_doubts(const std::vector<Job>& jobs) {
  std::printf("\n| puzzle | letters | wrong letters doubted | not doubted, wrong | status 0 | wrong with status 0 |\n");
  std::printf("|---|---|---|---|---|---|\n");
  Read all;
  size_t all_sure = 0, all_wrong_sure = 0;
  for (const Row& row : kRows) {
    Read sum;
    size_t runs = 0, sure = 0, wrong_sure = 0;
    for (const Job& job : jobs) {
      if (job.row.kind != row.kind || job.row.letters != row.letters) continue;
      Read r = read_of(job);
      ++runs;
      sum.letters += r.letters;
      sum.wrong += r.wrong;
      sum.doubted += r.doubted;
      sum.doubted_wrong += r.doubted_wrong;
      sure += job.status == 0;
      wrong_sure += job.status == 0 && r.wrong > 0;
    }
    std::printf("| %s | %zu | %s | %s | %s | %zu |\n", kKindNames[static_cast<int>(row.kind)], row.letters,
                part_of(sum.doubted_wrong, sum.wrong, 1).c_str(),
                part_of(sum.wrong - sum.doubted_wrong, sum.letters - sum.doubted, 2).c_str(),
                part_of(sure, runs, 0).c_str(), wrong_sure);
    all.letters += sum.letters;
    all.wrong += sum.wrong;
    all.doubted += sum.doubted;
    all.doubted_wrong += sum.doubted_wrong;
    all_sure += sure;
    all_wrong_sure += wrong_sure;
  }
  std::printf("| all | | %s | %s | %zu | %zu |\n", part_of(all.doubted_wrong, all.wrong, 1).c_str(),
              part_of(all.wrong - all.doubted_wrong, all.letters - all.doubted, 2).c_str(), all_sure, all_wrong_sure);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TANGLEWORD TEXTS FOLDER\n", argv[0]);
    return 2;
  }
  std::string program = argv[1], folder = argv[3];
  std::vector<std::string> passages;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') passages.push_back(line);

  std::mt19937 random(2026);
  std::vector<Job> jobs;
  for (const Row& row : kRows)
    for (size_t p = 0; p < passages.size(); ++p) {
      std::array<char, 26> key;
      for (size_t i = 0; i < 26; ++i) key[i] = static_cast<char>('A' + i);
      std::shuffle(key.begin(), key.end(), random);
      std::string text = passages[p];
      for (size_t next = p + 1; count_letters(text) < row.letters; ++next)
        text += ' ' + passages[next % passages.size()];
      Job job;
      job.row = row;
      job.plain = row.kind == Kind::kSpaced ? cut(text, row.letters)
                                            : letters_only(text, row.letters, row.kind == Kind::kGroups ? kGroup : 0);
      std::string name = folder + "/solve_" + std::to_string(jobs.size());
      job.puzzle = name + ".txt";
      job.solved = name + ".out";
      job.said = name + ".err";
      for (size_t i = 0; i < 26; ++i) job.key[static_cast<size_t>(key[i] - 'A')] = static_cast<char>('A' + i);
      std::ofstream(job.puzzle, std::ios::binary) << encipher(job.plain, key) << '\n';
      jobs.push_back(job);
    }

  // Four runs at once, each timed from its start to its exit.
  size_t next = 0, running = 0;
  std::map<pid_t, size_t> by_pid;
  while (next < jobs.size() || running > 0) {
    while (running < kAtOnce && next < jobs.size()) {
      jobs[next].pid = start(program, jobs[next]);
      by_pid[jobs[next].pid] = next;
      ++next;
      ++running;
    }
    int status = 0;
    pid_t pid = wait(&status);
    if (pid < 0) break;
    Job& job = jobs[by_pid[pid]];
    job.seconds = std::chrono::duration<double>(Clock::now() - job.start).count();
    job.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    --running;
  }

  std::printf(
      "tangleword --solve, %zu passages of %s, each cut at the letters below;\n"
      "%zu runs at once, wall time of each whole run\n\n",
      passages.size(), argv[2], kAtOnce);
  std::printf("| puzzle | letters | exact | wrong with status 0 | status 0 | median s | max s |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::vector<double> all;
  for (const Row& row : kRows) {
    size_t exact = 0, wrong_sure = 0, sure = 0, count = 0;
    std::vector<double> times;
    for (Job& job : jobs) {
      if (job.row.kind != row.kind || job.row.letters != row.letters) continue;
      ++count;
      bool right = read_all(job.solved) == upper(job.plain) + '\n';
      exact += right;
      sure += job.status == 0;
      wrong_sure += job.status == 0 && !right;
      times.push_back(job.seconds);
      all.push_back(job.seconds);
    }
    std::sort(times.begin(), times.end());
    auto share = [&](size_t n) { return 100.0 * static_cast<double>(n) / static_cast<double>(count); };
    std::printf("| %s | %zu | %zu of %zu (%.0f%%) | %zu | %zu (%.0f%%) | %.3f | %.3f |\n",
                kKindNames[static_cast<int>(row.kind)], row.letters, exact, count, share(exact), wrong_sure, sure,
                share(sure), times[times.size() / 2], times.back());
  }
  std::sort(all.begin(), all.end());
  std::printf("| all | | | | | %.3f | %.3f |\n", all[all.size() / 2], all.back());
  print_doubts(jobs);
  for (Job& job : jobs) {
    std::remove(job.puzzle.c_str());
    std::remove(job.solved.c_str());
    std::remove(job.said.c_str());
  }
  return 0;
}
