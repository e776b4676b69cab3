#pragma once
// The idle counts of the key waits: how many empty polls a loop polling the
// keyboard back to back would have made while the wait lasted. The waits
// sleep instead, and the count follows from the time waited.
#include <cstdint>

// Empty polls made in elapsed_ns at poll_cost_ns each.
constexpr uint64_t polls_in(int64_t elapsed_ns, int64_t poll_cost_ns) {
  return elapsed_ns > 0 && poll_cost_ns > 0 ? static_cast<uint64_t>(elapsed_ns / poll_cost_ns) : 0;
}

// The start page's count is 16 bits wide and reaches the generator as signed.
constexpr int16_t start_page_seed(uint64_t polls) { return static_cast<int16_t>(static_cast<uint16_t>(polls)); }
