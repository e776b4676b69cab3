// Any file through the line reader and the encoder, then decoded again.
#include "core/code/tables.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {
bool printable(unsigned char c) { return c >= 32 && c <= 126; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  RandomGenerator rng;
  const int16_t seed = take_seed(data, size);
  const Source source = take_source(data, size);
  rng.seed_random(seed);
  EncoderTables tables;
  build_encoder_tables(rng, tables);

  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const ModelLine& m : model_text(bytes).lines) {
    std::string stored = m.line + "\n";
    std::string encoded = plain_tanglenote(tables, false, stored);
    FUZZ_ASSERT(encoded.size() >= 2 && encoded.substr(encoded.size() - 2) == "\r\n");
    encoded.resize(encoded.size() - 2);
    std::string decoded = plain_tanglenote(tables, true, encoded);
    FUZZ_ASSERT(decoded.size() == encoded.size() + 2);

    // q counts the printable characters: their place in the output line.
    size_t q = 0;
    for (size_t p = 0; p < stored.size(); ++p) {
      unsigned char c = static_cast<unsigned char>(stored[p]);
      if (!printable(c)) continue;
      FUZZ_ASSERT(q < encoded.size());
      FUZZ_ASSERT(printable(static_cast<unsigned char>(encoded[q])));
      FUZZ_ASSERT(encoded[q] != stored[p]);  // no character stands for itself
      // A skipped byte takes no place: every character decodes back.
      FUZZ_ASSERT(decoded[q] == stored[p]);
      ++q;
    }
    FUZZ_ASSERT(q == encoded.size());
  }

  // The line loop's own paths, a byte at a time, with the pair table and on each
  // vector loop the machine has, code as the plain rule.
  for (bool decoding : {false, true}) {
    LineCode code = make_line_code(tables, decoding);
    auto plain = [&tables, decoding](const std::string& line) {
      return plain_tanglenote(tables, decoding, line + "\n");
    };
    check_runs(source, bytes, code, plain);
    check_runs(source, bytes, with_pairs(seed * 2 + decoding, code), plain);
    for (const LineCode& vector_code : on_vector_paths(code)) check_runs(source, bytes, vector_code, plain);
  }
  return 0;
}
