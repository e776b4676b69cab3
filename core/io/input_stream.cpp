#include "core/io/input_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/io/descriptors.hpp"

InputStream::~InputStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputStream::open(const std::string& name) {
  before_wait();
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  struct stat st;
  int error = fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (error != 0) {
    error_ = error;
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  buffer_.resize(buffer_size_);
  return true;
}

void InputStream::adopt(int fd) {
  fd_ = fd;
  buffer_.resize(buffer_size_);
}

void InputStream::read_ahead(std::string_view bytes) {
  if (buffer_.size() < length_ - position_ + bytes.size()) buffer_.resize(length_ - position_ + bytes.size());
  std::memmove(buffer_.data() + bytes.size(), buffer_.data() + position_, length_ - position_);
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  length_ = length_ - position_ + bytes.size();
  position_ = 0;
}

bool InputStream::has_more() const {
  if (position_ < length_) return true;
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  return at >= 0 && at < st.st_size;
}

off_t InputStream::offset() const {
  struct stat st;
  if (fd_ < 0 || read_failed_ || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  return at < 0 ? -1 : at - static_cast<off_t>(length_ - position_);
}

bool InputStream::restart_at(off_t at) {
  if (lseek(fd_, at, SEEK_SET) != at) return false;
  position_ = length_ = 0;
  ended_ = false;
  return true;
}

bool InputStream::refill() {
  // After a Ctrl-D at a terminal another read would wait for more keys.
  if (fd_ < 0 || ended_ || read_failed_) return false;
  if (signal_pending()) {  // the run ends: nothing more is read
    read_failed_ = true;
    error_ = EINTR;
    return false;
  }
  if (would_wait(fd_)) before_wait(fd_);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR && !signal_pending()) continue;
    if (n < 0) {
      read_failed_ = true;
      error_ = errno;
    }
    if (n == 0) ended_ = true;
    if (n <= 0) return false;
    position_ = 0;
    length_ = static_cast<size_t>(n);
    return true;
  }
}
