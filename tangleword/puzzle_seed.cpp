#include "tangleword/puzzle_seed.hpp"

#include <ctime>
#include <string>

#include "core/base/messages.hpp"
#include "core/base/number.hpp"
#include "tangleword/option_ids.hpp"
#include "terminal/console.hpp"

PuzzleSeed puzzle_seed(const CommandLine& line) {
  PuzzleSeed seed;
  if (std::optional<std::string> given = line.value(kSeedId)) {
    parse_whole_number(*given, seed.value);  // the parse has checked it
    return seed;
  }
  // The clock in milliseconds, wrapped as a seed is.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  seed.value = static_cast<int16_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
  seed.from_clock = true;
  return seed;
}

void tell_seed(const PuzzleSeed& seed) {
  if (!seed.from_clock) return;
  std::string shown = std::to_string(seed.value);
  put_text(filled(message::kSeedChosen, {shown, shown}));
}
