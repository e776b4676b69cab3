#include "core/io/background_writer.hpp"

#include <unistd.h>

#include "core/io/write_parts.hpp"
#include "core/thread/quiet_thread.hpp"

namespace {

// Its work is one write at a time: a small stack leaves the address space,
// which a limit may make scarce, to the lines being coded.
constexpr size_t kStack = 1 << 17;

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

void BackgroundWriter::begin(int fd, std::span<const iovec> parts) {
  {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    parts_.assign(parts.begin(), parts.end());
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
    const int fd = fd_;
    lock.unlock();
    // Every signal is blocked here: a write is never cut short.
    const int error = write_parts(fd, parts_, kMostFileWrite, false);
    lock.lock();
    error_ = error;
    under_way_ = false;
    changed_.notify_all();
  }
}
