#include "core/thread/work_threads.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "core/thread/quiet_thread.hpp"

namespace {

// What the threads share: the next piece to take, and the first failure.
struct Pieces {
  size_t n;
  size_t size;
  const std::function<void(size_t, size_t)>* piece;
  std::atomic<size_t> next{0};   // the first index not yet taken
  std::mutex failing{};          // guards failure
  std::exception_ptr failure{};  // what the first piece to fail threw
};

// A piece's work keeps its memory on the heap: a small stack spares the
// address space, and the making of many threads the wait on its lock.
constexpr size_t kStack = 1 << 18;

// A piece that throws (memory ran out) leaves the rest untaken; what it
// threw is kept for the calling thread, where the run can report it.
void take_pieces(Pieces& p) {
  try {
    for (;;) {
      const size_t begin = p.next.fetch_add(p.size, std::memory_order_relaxed);
      if (begin >= p.n) return;
      (*p.piece)(begin, std::min(p.n, begin + p.size));
    }
  } catch (...) {
    p.next.store(p.n);
    std::lock_guard<std::mutex> lock(p.failing);
    if (!p.failure) p.failure = std::current_exception();
  }
}

void* run(void* pieces) {
  take_pieces(*static_cast<Pieces*>(pieces));
  return nullptr;
}

}  // namespace

size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

void run_in_pieces(size_t n, size_t size, const std::function<void(size_t begin, size_t end)>& piece) {
  Pieces pieces{n, std::max<size_t>(size, 1), &piece};
  const size_t wanted = std::min(usable_processors(), (n + pieces.size - 1) / pieces.size);
  std::vector<pthread_t> threads;
  for (size_t i = 1; i < wanted; ++i) {
    pthread_t thread;
    if (!start_quiet_thread(thread, run, &pieces, kStack)) break;  // the rest is done here
    threads.push_back(thread);
  }
  take_pieces(pieces);
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
  if (pieces.failure) std::rethrow_exception(pieces.failure);
}
