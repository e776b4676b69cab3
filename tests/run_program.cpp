/*
 * Starts a program in a forked child whose descriptors, environment and limits are set as a test
 * asks, feeds its standard input from a thread while the calling thread collects its output, and
 * folds the wait status into one number. Input and output must move at the same time, because a
 * full pipe in either direction could stall both processes. The remaining helpers give tests a
 * temporary folder, whole files as strings and checks on console text.
 */
#include "run_program.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

RunResult run_program(const std::string& program, const RunOptions& options) {
  int in_pipe[2], out_pipe[2], apart_pipe[2] = {-1, -1};
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) std::abort();
  bool apart = options.stdout_is == Stdout::apart || options.stdout_is == Stdout::broken;
  if (apart && pipe(apart_pipe) != 0) std::abort();
  if (options.stdout_is == Stdout::broken) {
    close(apart_pipe[0]);
    apart_pipe[0] = -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(apart ? apart_pipe[1] : out_pipe[1], 1);
    dup2(out_pipe[1], 2);
    // The child must drop its own copy of in_pipe[1], or its standard input would never reach end
    // of file. The test against 2 spares the descriptors just set up and skips the -1 entries.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], apart_pipe[0], apart_pipe[1]})
      if (fd > 2) close(fd);
    if (options.stdout_is == Stdout::closed) close(1);
    signal(SIGPIPE, SIG_DFL);  // as a shell starts it; ours is ignored
    if (options.no_terminal && setsid() < 0) _exit(126);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (!options.path.empty()) setenv("PATH", options.path.c_str(), 1);
    // putenv keeps the pointer instead of copying; the strings live in the child's copy of options
    // until execv. Coming after the setenv above, a PATH given here wins.
    for (const std::string& setting : options.env) putenv(const_cast<char*>(setting.c_str()));
    if (options.file_size_limit) {
      rlimit limit{};
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      limit.rlim_cur = *options.file_size_limit;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      signal(SIGXFSZ, SIG_IGN);
    }
    if (options.memory_limit) {
      rlimit limit{*options.memory_limit, *options.memory_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    // In a sanitized build a report must not pass for the programs' own
    // status 1: make it an abort.
    setenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1", 0);
    setenv("UBSAN_OPTIONS", "abort_on_error=1:halt_on_error=1:print_stacktrace=1", 0);
    exec_program(program, options.args);
  }
  // Reading reaches end of file only when no process holds a writing end, so the parent gives up
  // its copies before the loop.
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (apart) close(apart_pipe[1]);
  // A program that ends with keys unread then makes the feeder's write fail with EPIPE instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
  std::thread feeder([fd = in_pipe[1], keys = options.keys] {
    size_t done = 0;
    while (done < keys.size()) {
      ssize_t n = write(fd, keys.data() + done, keys.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  std::thread beside;
  if (options.during) beside = std::thread(options.during, pid);
  RunResult run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[65536];
  pollfd reads[2] = {{out_pipe[0], POLLIN, 0}, {apart_pipe[0], POLLIN, 0}};  // -1 is not polled
  std::string* into[2] = {&run.console, &run.output};
  while (reads[0].fd >= 0 || reads[1].fd >= 0) {
    // The one-second timeout lets the deadline be checked even when the program is silent. A
    // hang-up also sets revents, and the read that then returns 0 retires that descriptor.
    if (poll(reads, 2, 1000) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (reads[i].fd < 0 || reads[i].revents == 0) continue;
        ssize_t n = read(reads[i].fd, buf, sizeof buf);
        if (n > 0) {
          into[i]->append(buf, static_cast<size_t>(n));
        } else {
          close(reads[i].fd);
          reads[i].fd = -1;
        }
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << program << " did not end within a minute";
      break;
    }
  }
  for (const pollfd& p : reads)
    if (p.fd >= 0) close(p.fd);
  if (beside.joinable()) beside.join();  // before the wait: the pid stays the program's
  int status = 0;
  waitpid(pid, &status, 0);
  feeder.join();
  // Exit status 3 gives 3; death by SIGABRT, signal 6, gives 134.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// execv searches no PATH, so program must be a path. 127 says the start itself failed, apart from
// the 126 of a failed setup step in run_program.
void exec_program(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tangle-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TempDir::read(const std::string& name) const { return read_file(path_ / name); }

std::string TempDir::printer_path(const std::string& script, const std::string& name) const {
  fs::create_directories(path_ / "bin");
  fs::path spooler = path_ / "bin" / name;
  std::ofstream(spooler) << "#!/bin/sh\n" << script << "\n";
  fs::permissions(spooler, fs::perms::owner_all);
  return (path_ / "bin").string() + ":/usr/bin:/bin";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

::testing::AssertionResult appear_in_order(const std::string& text, std::initializer_list<std::string> pieces) {
  size_t from = 0;
  for (const std::string& piece : pieces) {
    size_t at = text.find(piece, from);
    if (at == std::string::npos)
      return ::testing::AssertionFailure() << "missing, or out of order: \"" << piece << "\"\nin:\n" << text;
    // The search resumes past each match, so pieces cannot overlap: "ab" then "ba" is not found in
    // "aba".
    from = at + piece.size();
  }
  return ::testing::AssertionSuccess();
}

std::string told_seed(const std::string& console) {
  const std::string start = "tangleword: The seed is ";
  if (console.rfind(start, 0) != 0) return "";
  // A console starting "tangleword: The seed is 42: " gives "42"; without a later colon the rest
  // of the text is returned.
  return console.substr(start.size(), console.find(':', start.size()) - start.size());
}
