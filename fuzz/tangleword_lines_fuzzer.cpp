// Any file through the line reader and the letter substitution, and read
// with its line ends as they stood.
#include "core/puzzle/letter_map.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  RandomGenerator rng;
  const int16_t seed = take_seed(data, size);
  const Source source = take_source(data, size);
  rng.seed_random(seed);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);

  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const ModelLine& m : model_text(bytes).lines) {
    std::string stored = m.line + "\n\n";
    std::string out = plain_tangleword(letter_map, stored);
    FUZZ_ASSERT(out.size() == stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      unsigned char in = static_cast<unsigned char>(stored[i]);
      unsigned char o = static_cast<unsigned char>(out[i]);
      bool small = in >= 'a' && in <= 'z', capital = in >= 'A' && in <= 'Z';
      if (small || capital) {
        FUZZ_ASSERT(o >= 'A' && o <= 'Z');
        FUZZ_ASSERT(o != (small ? in - 32 : in));
      } else {
        FUZZ_ASSERT(o == in);
      }
    }
  }

  // The line loop's own paths, a byte at a time, with the pair table and on each
  // vector loop the machine has, code as the plain rule.
  LineCode code = make_line_code(letter_map);
  auto plain = [&letter_map](const std::string& line) { return plain_tangleword(letter_map, line + "\n\n"); };
  check_runs(source, bytes, code, plain);
  check_runs(source, bytes, with_pairs(seed, code), plain);
  for (const LineCode& vector_code : on_vector_paths(code)) check_runs(source, bytes, vector_code, plain);
  check_kept(source, bytes);  // the solver's reading
  return 0;
}
