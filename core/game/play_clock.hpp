#pragma once
// The game's clock: it counts only while it runs, from whatever clock the
// caller reads (one that stands still while the program is stopped), and
// starts from the time a kept game had taken.
#include <cstdint>

struct PlayClock {
  int64_t counted_ns = 0;  // the time of the stretches that have ended
  int64_t since_ns = -1;   // when the running stretch began; -1 while it stands
};

void run_clock(PlayClock& clock, int64_t now_ns);
void stop_clock(PlayClock& clock, int64_t now_ns);
// The time counted until now.
int64_t clock_time(const PlayClock& clock, int64_t now_ns);
// When the shown time next turns a second, in the caller's clock; -1 while it stands.
int64_t next_second(const PlayClock& clock, int64_t now_ns);
