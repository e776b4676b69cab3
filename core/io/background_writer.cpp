#include "core/io/background_writer.hpp"

#include <unistd.h>

#include <cerrno>

#include "core/thread/quiet_thread.hpp"

namespace {

// Its work is one write at a time: a small stack leaves the address space,
// which a limit may make scarce, to the lines being coded.
constexpr size_t kStack = 1 << 17;

// Writes the whole block; 0, or the errno of the write that failed.
int write_whole(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;  // every signal is blocked here: never met
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

bool BackgroundWriter::start() {
  started_ = start_quiet_thread(thread_, run, this, kStack);
  return started_;
}

BackgroundWriter::~BackgroundWriter() {
  if (!started_) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !under_way_; });
    ending_ = true;
  }
  changed_.notify_all();
  pthread_join(thread_, nullptr);
}

void BackgroundWriter::begin(int fd, const char* data, size_t size) {
  {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    data_ = data;
    size_ = size;
    error_ = 0;
    under_way_ = true;
  }
  changed_.notify_all();
}

int BackgroundWriter::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !under_way_; });
  return error_;
}

void* BackgroundWriter::run(void* writer) {
  static_cast<BackgroundWriter*>(writer)->write_blocks();
  return nullptr;
}

void BackgroundWriter::write_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return under_way_ || ending_; });
    if (!under_way_) return;
    int fd = fd_;
    const char* data = data_;
    size_t size = size_;
    lock.unlock();
    int error = write_whole(fd, data, size);
    lock.lock();
    error_ = error;
    under_way_ = false;
    changed_.notify_all();
  }
}
