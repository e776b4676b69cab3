#pragma once
// Work shared out over the processors this process may run on: pieces of a
// range taken in turn by one thread a processor, the calling thread among
// them. Only for work that touches nothing but its own piece of the result.
#include <cstddef>
#include <functional>

// The processors this process may run on (a taskset may hold it to one).
size_t usable_processors();

// Runs piece(begin, end) over [0, n) in pieces of at most `size`, each once,
// and returns when all are done. With one processor, or when no thread can
// be made, the calling thread runs them all. The threads made block every
// signal: signals reach the program's own thread, as everywhere else. What
// a piece throws (std::bad_alloc) is thrown here once all have stopped.
void run_in_pieces(size_t n, size_t size, const std::function<void(size_t begin, size_t end)>& piece);
