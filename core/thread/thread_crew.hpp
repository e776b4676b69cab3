#pragma once
// Threads kept for work handed out again and again: each job's parts are
// taken in turn by the crew and the calling thread, and the crew then sleeps
// until the next. Starting threads for each job would cost more than a
// part's work. The threads block every signal, as every thread here does.
#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class ThreadCrew {
 public:
  // Starts up to helpers threads; fewer when no more can be made.
  explicit ThreadCrew(size_t helpers);
  ~ThreadCrew();  // waits for the job under way, then ends the threads
  ThreadCrew(const ThreadCrew&) = delete;
  ThreadCrew& operator=(const ThreadCrew&) = delete;

  // The threads that take a job's parts: the crew and the caller.
  size_t size() const { return threads_.size() + 1; }
  // Runs part(i) for every i in [0, parts), each once, and returns when all
  // are done. A part must touch only its own memory and must not throw.
  void run(size_t parts, const std::function<void(size_t)>& part) {
    start(parts, part);
    finish();
  }
  // The same in two steps: start hands the parts to the crew and returns, so
  // the caller can do other work; finish takes the parts still left and
  // waits for the rest. part lives until then; one job at a time.
  void start(size_t parts, const std::function<void(size_t)>& part);
  void finish();

 private:
  static void* serve(void* crew);
  void take_parts(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;                           // guards the fields below it
  std::condition_variable job_begun_;          // a new job, or the end
  std::condition_variable job_done_;           // every part of the job is done
  const std::function<void(size_t)>* part_{};  // the job under way
  size_t parts_ = 0;                           // its parts
  size_t next_ = 0;                            // the first part not yet taken
  size_t done_ = 0;                            // parts done
  unsigned long job_ = 0;                      // counts the jobs, so a thread sees each new one
  bool ending_ = false;                        // the threads are to end
  std::vector<pthread_t> threads_;             // started
};
