#pragma once
// A thread of its own that writes one block at a time to a regular file, so
// that the next block is coded while the kernel copies this one. A block
// may lie in several parts. Only for
// regular files: a write there never waits on another process, so a wait
// for the block under way always ends, and no signal is needed to cut it
// short. The thread blocks every signal: they all reach the main thread.
#include <pthread.h>
#include <sys/uio.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

class BackgroundWriter {
 public:
  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter();  // waits for the block under way, then ends the thread

  // Starts the thread; false when none could be made (the caller writes itself).
  bool start();
  // Hands over the parts, to be written whole to fd in order; the bytes
  // stay untouched until wait() returns. Only when no block is under way.
  void begin(int fd, std::span<const iovec> parts);
  // Waits for the block under way: 0 once it is written, else the errno of
  // the write that failed (what came before it is in the file).
  int wait();

 private:
  static void* run(void* writer);
  void write_blocks();

  std::mutex mutex_;                 // guards the fields below it
  std::condition_variable changed_;  // a block handed over, written, or the end
  int fd_ = -1;                      // the block's file
  std::vector<iovec> parts_;         // the block, while under way
  bool under_way_ = false;           // handed over and not yet written
  int error_ = 0;                    // the errno of the last block's failure, or 0
  bool ending_ = false;              // the thread is to end
  pthread_t thread_{};               // started once the fields above are set
  bool started_ = false;             // thread_ runs
};
