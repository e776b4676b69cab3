// Measures tangleword --solve on the passages of solve_texts.txt (written for
// it), each cut at 40, 60, 100 and 200 letters and enciphered with a random
// key: how often every letter comes back, how often a wrong solution is
// claimed (status 0), and the wall time of whole runs, four at once.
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

constexpr size_t kLengths[] = {40, 60, 100, 200};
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

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Job {
  size_t length;       // letters the passage was cut at
  std::string plain;   // the passage as cut
  std::string puzzle;  // its file
  std::string solved;  // the solution's file
  pid_t pid = -1;
  Clock::time_point start;
  double seconds = 0;
  int status = -1;
};

pid_t start(const std::string& program, Job& job) {
  job.start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), "--solve", job.puzzle.c_str(), job.solved.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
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
  for (size_t length : kLengths)
    for (const std::string& passage : passages) {
      std::array<char, 26> key;
      for (size_t i = 0; i < 26; ++i) key[i] = static_cast<char>('A' + i);
      std::shuffle(key.begin(), key.end(), random);
      Job job;
      job.length = length;
      job.plain = cut(passage, length);
      std::string name = folder + "/solve_" + std::to_string(jobs.size());
      job.puzzle = name + ".txt";
      job.solved = name + ".out";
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
      "tangleword --solve, %zu passages written for it, each cut at the letters below;\n"
      "%zu runs at once, wall time of each whole run\n\n",
      passages.size(), kAtOnce);
  std::printf("| letters | exact | wrong with status 0 | status 0 | median s | max s |\n");
  std::printf("|---|---|---|---|---|---|\n");
  std::vector<double> all;
  for (size_t length : kLengths) {
    size_t exact = 0, wrong_sure = 0, sure = 0, count = 0;
    std::vector<double> times;
    for (Job& job : jobs) {
      if (job.length != length) continue;
      ++count;
      bool right = read_all(job.solved) == upper(job.plain) + '\n';
      exact += right;
      sure += job.status == 0;
      wrong_sure += job.status == 0 && !right;
      times.push_back(job.seconds);
      all.push_back(job.seconds);
    }
    std::sort(times.begin(), times.end());
    std::printf("| %zu | %zu of %zu (%.0f%%) | %zu | %zu | %.3f | %.3f |\n", length, exact, count,
                100.0 * static_cast<double>(exact) / static_cast<double>(count), wrong_sure, sure,
                times[times.size() / 2], times.back());
  }
  std::sort(all.begin(), all.end());
  std::printf("| all | | | | %.3f | %.3f |\n", all[all.size() / 2], all.back());
  for (Job& job : jobs) {
    std::remove(job.puzzle.c_str());
    std::remove(job.solved.c_str());
  }
  return 0;
}
