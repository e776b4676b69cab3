// The plain loop: the loop of line_loop.hpp a word of eight bytes a step,
// two of them a look-up in the pair table.
#include <cstdint>
#include <cstring>

#include "core/text/line_code.hpp"
#include "core/text/line_loop.hpp"
#include "core/text/path_loops.hpp"
#include "core/text/text_bytes.hpp"
#include "core/text/words.hpp"

namespace {

// Whole words while no byte in them needs more than its map, two bytes a
// look-up; a word starts at an even place, so that each pair takes the even
// map first. Without the pair table the loop takes a byte at a time.
struct PairStep {
  static constexpr size_t kWidth = 8;
  const uint16_t* pairs;  // code.pairs, or null

  bool takes(size_t place) const { return pairs && place == 0; }
  template <bool kPrintableOnly>
  size_t code(const char* p, char* o, size_t) const {
    const uint64_t w = load_word(p);
    const uint64_t stops = kPrintableOnly ? unprintable_bytes(w) : edit_bytes(w);
    for (int k = 0; k < 8; k += 2) {
      uint16_t key;
      std::memcpy(&key, p + k, 2);
      std::memcpy(o + k, &pairs[key], 2);
    }
    return stops == 0 ? 8 : first_flagged(stops);
  }
};

}  // namespace

Coded code_lines_plain(const LineCode& code, std::string_view text, char* out, char* echo) {
  return code_lines_by(PairStep{code.pairs.empty() ? nullptr : code.pairs.data()}, code, text, out, echo);
}
