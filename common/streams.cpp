/*
 * Moves bytes between memory and file descriptors through 256 KiB buffers. Output gathers in
 * buffer_, by write or by room and commit, and flush delivers it to a file or to a pipe into lpr.
 * A failure is kept in failed_ and stops further delivery, so callers can test for it later. Input
 * is read again only when all of the last block has been taken.
 */
#include "streams.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console.hpp"

extern char** environ;

namespace {
constexpr size_t kBlock = 1 << 18;  // fewer system calls; still a small footprint
}  // namespace

bool OutputStream::open_file(const std::string& name) {
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  buffer_.resize(kBlock);
  return true;
}

bool OutputStream::open_printer() {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate on standard input stays open in lpr, while O_CLOEXEC closes the original pipe
  // ends there. Were lpr to keep the write end, it would never see its input end.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  // The spooler must not inherit our ignored SIGPIPE or blocked signals.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  char program[] = "lpr";
  char* argv[] = {program, nullptr};
  int error = posix_spawnp(&spooler_, program, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[0]);
  if (error != 0) {
    ::close(pipe_fds[1]);
    spooler_ = -1;
    return false;
  }
  fd_ = pipe_fds[1];
  buffer_.resize(kBlock);
  return true;
}

void OutputStream::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (length_ == buffer_.size()) flush();
    size_t n = std::min(bytes.size(), buffer_.size() - length_);
    std::memcpy(buffer_.data() + length_, bytes.data(), n);
    length_ += n;
    bytes.remove_prefix(n);
  }
}

char* OutputStream::room(size_t n) {
  // With 262000 of 262144 bytes held, a request for 200 finds 144 free and flushes first.
  if (buffer_.size() - length_ < n) flush();
  if (buffer_.size() < n) buffer_.resize(n);  // one huge line: memory in proportion to it
  return buffer_.data() + length_;
}

void OutputStream::flush() {
  const char* data = buffer_.data();
  size_t size = length_;
  // Emptied whatever the outcome: after a failure the held bytes are dropped and the buffer can
  // still be filled.
  length_ = 0;
  while (size > 0 && !failed_) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR && !console_signal_pending()) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    data += n;
    size -= static_cast<size_t>(n);
    if (size > 0 && console_signal_pending()) failed_ = true;  // a blocked write cut short
  }
}

bool OutputStream::close() {
  // A stream never opened, or closed before, just reports its result so far.
  if (fd_ < 0) return !failed_;
  if (length_ > 0) flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  // The pipe has to be closed by now: lpr reads until its input ends, so waiting first could last
  // forever.
  if (spooler_ > 0) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(spooler_, &status, 0)) < 0 && errno == EINTR && !console_signal_pending()) {
    }
    // A wait given up because of a console signal leaves done at -1 and counts as a failure.
    if (done != spooler_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed_ = true;
    spooler_ = -1;
  }
  return !failed_;
}

InputStream::~InputStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputStream::open(const std::string& name) {
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st;
  // open succeeds on a folder for reading, so the type is tested here.
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  buffer_.resize(kBlock);
  return true;
}

bool InputStream::refill() {
  if (fd_ < 0 || read_failed_) return false;
  for (;;) {
    // Overwrites the buffer from its start, which ends the life of views given out by buffered().
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR && !console_signal_pending()) continue;
    if (n < 0) read_failed_ = true;
    if (n <= 0) return false;
    position_ = 0;
    length_ = static_cast<size_t>(n);
    return true;
  }
}
