/*
 * Adds up the time of ended stretches and, while one runs, the time since it began.
 */
#include "core/game/play_clock.hpp"

namespace {
constexpr int64_t kSecond = 1'000'000'000;
}

void run_clock(PlayClock& clock, int64_t now_ns) {
  if (clock.since_ns < 0) clock.since_ns = now_ns;
}

void stop_clock(PlayClock& clock, int64_t now_ns) {
  // Must come before since_ns is reset, or the running stretch is lost.
  clock.counted_ns = clock_time(clock, now_ns);
  clock.since_ns = -1;
}

int64_t clock_time(const PlayClock& clock, int64_t now_ns) {
  // A reading from before the start adds nothing.
  if (clock.since_ns < 0 || now_ns < clock.since_ns) return clock.counted_ns;
  return clock.counted_ns + (now_ns - clock.since_ns);
}

int64_t next_second(const PlayClock& clock, int64_t now_ns) {
  if (clock.since_ns < 0) return -1;
  int64_t time = clock_time(clock, now_ns);
  // At 2.3 s shown this is 0.7 s ahead; at exactly 3 s, a full second.
  return now_ns + (kSecond - time % kSecond);
}
