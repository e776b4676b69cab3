#include "core/thread/thread_crew.hpp"

#include "core/thread/quiet_thread.hpp"

namespace {

// A part's memory is made by the caller: a small stack spares the address space.
constexpr size_t kStack = 1 << 17;

}  // namespace

ThreadCrew::ThreadCrew(size_t helpers) {
  std::lock_guard lock(mutex_);  // a thread started waits until all are
  for (size_t i = 0; i < helpers; ++i) {
    pthread_t thread;
    if (!start_quiet_thread(thread, serve, this, kStack)) break;
    threads_.push_back(thread);
  }
}

ThreadCrew::~ThreadCrew() {
  {
    std::unique_lock lock(mutex_);
    if (!threads_.empty()) job_done_.wait(lock, [this] { return done_ == parts_; });
    ending_ = true;
  }
  job_begun_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void ThreadCrew::start(size_t parts, const std::function<void(size_t)>& part) {
  {
    std::lock_guard lock(mutex_);
    part_ = &part;
    parts_ = parts;
    next_ = 0;
    done_ = 0;
    ++job_;
  }
  if (!threads_.empty()) job_begun_.notify_all();
}

void ThreadCrew::finish() {
  std::unique_lock lock(mutex_);
  take_parts(lock);
  job_done_.wait(lock, [this] { return done_ == parts_; });
}

// The part is read with its index, under the lock: a thread late for one
// job takes the next job's part with that job's work.
void ThreadCrew::take_parts(std::unique_lock<std::mutex>& lock) {
  while (next_ < parts_) {
    const size_t i = next_++;
    const std::function<void(size_t)>& part = *part_;
    lock.unlock();
    part(i);
    lock.lock();
    if (++done_ == parts_) job_done_.notify_all();
  }
}

void* ThreadCrew::serve(void* crew) {
  ThreadCrew& c = *static_cast<ThreadCrew*>(crew);
  std::unique_lock lock(c.mutex_);
  unsigned long seen = 0;
  for (;;) {
    c.job_begun_.wait(lock, [&] { return c.ending_ || c.job_ != seen; });
    if (c.ending_) return nullptr;
    seen = c.job_;
    c.take_parts(lock);
  }
}
