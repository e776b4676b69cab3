#include "core/print/spooler.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/base/messages.hpp"
#include "core/io/descriptors.hpp"

extern char** environ;

std::string spool_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

namespace {

// The first of the names that PATH leads to as an executable file.
std::string find_on_path(std::initializer_list<const char*> names, int& error) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  error = ENOENT;
  for (const char* name : names) {
    for (size_t from = 0; from <= dirs.size();) {
      size_t to = std::min(dirs.find(':', from), dirs.size());
      std::string dir = dirs.substr(from, to - from);
      std::string file = (dir.empty() ? "." : dir) + "/" + name;  // an empty entry is here
      from = to + 1;
      struct stat st;
      if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (access(file.c_str(), X_OK) == 0) return file;
      error = errno;
    }
  }
  return {};
}

std::string how_it_ended(const std::string& name, int status) {
  if (WIFSIGNALED(status)) return filled(message::kNamedReason, {name, strsignal(WTERMSIG(status))});
  return filled(message::kEndedWithStatus, {name, std::to_string(WEXITSTATUS(status))});
}

}  // namespace

bool Spooler::find() {
  int error = 0;
  program_ = find_on_path({"lpr", "lp"}, error);
  if (program_.empty()) complaint_ = filled(message::kNamedReason, {message::kSpoolers, std::strerror(error)});
  return !program_.empty();
}

namespace {

// Starts the program at path without a shell: standard input in_fd, standard
// output and error out_fd, our signal mask and SIGPIPE not inherited. 0 or an errno value.
int spawn_program(const std::string& path, std::vector<std::string> args, int in_fd, int out_fd, int err_fd,
                  char* const env[], pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  if (out_fd < 0)
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Were SIGCHLD ignored, as a caller may leave it, the child would be
  // reaped unseen and waitpid could not tell how it ended.
  std::signal(SIGCHLD, SIG_DFL);
  int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// A child's words are kept to show; a flood is cut short.
void keep_words(std::string& kept, const char* chunk, size_t n) {
  constexpr size_t kKept = 4096;
  if (kept.size() < kKept) kept.append(chunk, std::min(n, kKept - kept.size()));
}

// Its words without the line ends after the last.
void drop_line_ends(std::string& words) {
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
}

// What lpstat -r says first when the scheduler could be asked at all.
constexpr std::string_view kSchedulerRunning = "scheduler is running\n";

// What lpstat says, line by line: the queue, or the default, is plainly missing.
bool says_no_queue(const std::string& said, bool queue_given, int status) {
  if (said.find(kSchedulerRunning) == std::string::npos) return false;  // no answer at all
  if (queue_given)
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 && said.find("Invalid destination name") != std::string::npos;
  return said.find("no system default destination") != std::string::npos ||
         said.find("names non-existent destination") != std::string::npos;
}

}  // namespace

bool Spooler::queue_exists() {
  complaint_.clear();
  std::string lpstat = program_.substr(0, program_.rfind('/') + 1) + "lpstat";
  struct stat st;
  if (stat(lpstat.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(lpstat.c_str(), X_OK) != 0) return true;
  // Its words in one language, so that they can be read; the rest of our
  // environment, so that it asks what the spooler will ask.
  std::vector<std::string> settings = {"LC_ALL=C"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) settings.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& setting : settings) env.push_back(setting.data());
  env.push_back(nullptr);

  int out_pipe[2];
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) return true;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    ::close(null_fd);
    return true;
  }
  std::vector<std::string> args = {"lpstat", "-r"};
  if (queue_.empty()) {
    args.push_back("-d");
  } else {
    args.push_back("-p");
    args.push_back(queue_);
  }
  pid_t pid = -1;
  int error = spawn_program(lpstat, args, null_fd, out_pipe[1], out_pipe[1], env.data(), pid);
  ::close(null_fd);
  ::close(out_pipe[1]);
  if (error != 0) {
    ::close(out_pipe[0]);
    return true;
  }
  running_ = pid;

  // A few seconds at most: a scheduler that does not answer is no answer.
  constexpr int kWaitMs = 3000;
  std::string said;
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool ended = false;
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= kWaitMs || signal_pending()) break;
    pollfd p{out_pipe[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(kWaitMs - spent));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[512];
    ssize_t n = ::read(out_pipe[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = n == 0;
      break;
    }
    keep_words(said, chunk, static_cast<size_t>(n));
  }
  ::close(out_pipe[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  running_ = -1;
  if (!ended || signal_pending() || !says_no_queue(said, !queue_.empty(), status)) return true;
  // Its words, without the line that says it could be asked.
  said.erase(said.find(kSchedulerRunning), kSchedulerRunning.size());
  drop_line_ends(said);
  complaint_ = std::move(said);
  return false;
}

bool Spooler::print(int fd) {
  complaint_.clear();
  int err_pipe[2];
  if (lseek(fd, 0, SEEK_SET) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    complaint_ = reason(errno);
    return false;
  }
  // Named as on a command line, so that its messages read as its own. What
  // it says on success (a job number) is not ours to show.
  std::string name = program_.substr(program_.rfind('/') + 1);
  std::vector<std::string> args = {name};
  if (!queue_.empty()) {
    args.push_back(name == "lp" ? "-d" : "-P");
    args.push_back(queue_);
  }
  pid_t pid = -1;
  int error = spawn_program(program_, args, fd, -1, err_pipe[1], environ, pid);
  ::close(err_pipe[1]);
  if (error != 0) {
    ::close(err_pipe[0]);
    complaint_ = reason(error);
    return false;
  }
  running_ = pid;

  // Its complaints are kept to show if it fails; a flood is cut short.
  char chunk[512];
  for (;;) {
    ssize_t n = ::read(err_pipe[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR && !signal_pending()) continue;
    if (n <= 0) break;
    keep_words(complaint_, chunk, static_cast<size_t>(n));
  }
  ::close(err_pipe[0]);
  int status = 0;
  for (;;) {
    if (signal_pending()) return false;  // the abort path stops it
    if (waitpid(pid, &status, 0) >= 0) break;
    if (errno != EINTR) {
      running_ = -1;
      complaint_ = reason(errno);
      return false;
    }
  }
  running_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    complaint_.clear();
    return true;
  }
  drop_line_ends(complaint_);
  if (complaint_.empty()) complaint_ = how_it_ended(name, status);
  return false;
}
