// A test program, never installed: the terminal taken as the programs take
// it, then a recursion that overflows the stack, so the crash comes where
// no stack is left for its handler.
#include <climits>

#include "terminal/console.hpp"

namespace {

volatile long deepest = LONG_MAX;  // read at run time: the recursion is not seen to be endless

// A page of the stack at each call, kept until the call below returns.
long descend(long depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (depth == deepest) return 0;
  return descend(depth + 1) + page[0];
}

}  // namespace

int main() {
  console_open();  // raw keys, the handlers
  print_formatted("deep\r\n");
  flush_output();
  return static_cast<int>(descend(0));
}
