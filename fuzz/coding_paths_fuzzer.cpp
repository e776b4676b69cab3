// Any run of lines straight into every coding loop the machine has, each run
// in a heap block of its exact size and coded (and echoed) into just the room
// it is promised: each loop gives the bytes, the echo and the stop of the
// loop that takes a byte at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/code/tables.hpp"
#include "core/puzzle/letter_map.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

// The first byte picks the program, its line ends and whether two maps drawn
// here, which code every byte, stand in for its own; the next two the key.
LineCode code_for(uint8_t choice, int16_t key) {
  RandomGenerator rng;
  rng.seed_random(key);
  LineCode code;
  if (choice % 3 == 2) {
    LetterMap letters{};
    build_letter_map(rng, letters);
    code = make_line_code(letters);
  } else {
    EncoderTables tables;
    build_encoder_tables(rng, tables);
    code = make_line_code(tables, choice % 3 == 1);
  }
  if (choice & 4) use_unix_line_ends(code);
  if (choice & 8) {  // every byte with a code, a different one at each place
    code.printable_only = false;
    for (size_t b = 0; b < 256; ++b) {
      code.even[b] = static_cast<char>(rng.next_random());
      code.odd[b] = static_cast<char>(rng.next_random());
    }
  }
  return code;
}

// The code a byte at a time, then on every path the machine has, kept for a
// few choices: building the tables for every input would take most of the time.
const std::vector<LineCode>& codes_for(uint8_t choice, int16_t key) {
  static std::map<int, std::vector<LineCode>> cache;
  const int id = (choice & 15) << 16 | static_cast<uint16_t>(key);
  auto found = cache.find(id);
  if (found != cache.end()) return found->second;
  if (cache.size() >= 64) cache.clear();
  std::vector<LineCode> codes{code_for(choice, key)};
  for (CodingPath path : kCodingPaths)
    if (machine_has(path)) {
      codes.push_back(codes[0]);
      prepare_coding(codes.back(), path);
    }
  return cache.emplace(id, std::move(codes)).first->second;
}

// The code of the run, and its echo.
std::string coded(const LineCode& code, std::string_view run, size_t& left_out, size_t& taken, std::string& echo) {
  std::unique_ptr<char[]> in(new char[run.size()]);
  std::copy(run.begin(), run.end(), in.get());
  const size_t room = coded_room(run.size(), run.size());
  std::unique_ptr<char[]> out(new char[room]);
  const size_t shown_room = echo_room(run.size(), run.size());
  std::unique_ptr<char[]> shown(new char[shown_room]);
  Coded c = code_lines(code, std::string_view(in.get(), run.size()), out.get(), shown.get());
  FUZZ_ASSERT(c.size + 8 <= room);
  FUZZ_ASSERT(c.echo_size + 8 <= shown_room);
  echo.assign(shown.get(), c.echo_size);
  // Without an echo, the same code.
  Coded alone = code_lines(code, std::string_view(in.get(), run.size()), out.get());
  FUZZ_ASSERT(alone.size == c.size && alone.taken == c.taken && alone.left_out == c.left_out);
  FUZZ_ASSERT(c.taken <= run.size());
  left_out = c.left_out;
  taken = c.taken;
  return std::string(out.get(), c.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  const int16_t key = take_seed(data, size);
  // What the line reader may hand the coder: never the LF of a pair first.
  std::string run(reinterpret_cast<const char*>(data), size);
  if (!run.empty() && run[0] == kLineFeed) run[0] = 'x';

  const std::vector<LineCode>& codes = codes_for(choice, key);
  size_t want_left_out = 0, want_taken = 0;
  std::string want_echo;
  const std::string want = coded(codes[0], run, want_left_out, want_taken, want_echo);
  for (size_t i = 1; i < codes.size(); ++i) {
    const LineCode& prepared = codes[i];
    size_t left_out = 0, taken = 0;
    std::string echo;
    FUZZ_ASSERT(coded(prepared, run, left_out, taken, echo) == want);
    FUZZ_ASSERT(left_out == want_left_out);
    FUZZ_ASSERT(taken == want_taken);
    FUZZ_ASSERT(echo == want_echo);
  }
  return 0;
}
