// The number entry against a plain reading of its rules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/base/number.hpp"

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns -1 when no digit comes, else the value modulo 65536.
long model(std::string_view text) {
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return -1;
  bool negative = text[i] == '-';
  // The increment steps past the sign before blanks are skipped, so "- 5" reads as minus 5.
  if (negative)
    while (++i < text.size() && blank(text[i])) {
    }
  long value = -1;
  // Reducing at each digit keeps a long run of digits from overflowing; "65537" gives 1.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = ((value < 0 ? 0 : value) * 10 + (text[i] - '0')) % 65536;
  if (value < 0) return -1;
  // "-1" becomes 65535; the outer remainder brings "-0" back from 65536 to 0.
  return negative ? (65536 - value) % 65536 : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const int16_t untouched = 4321;
  int16_t value = untouched;
  bool stored = parse_number(text, value);
  long expected = model(text);
  // The cast puts a stored -1 at 65535, the model's range; a refused entry must leave value as it
  // was.
  bool ok = stored ? expected >= 0 && static_cast<uint16_t>(value) == expected : expected < 0 && value == untouched;
  if (!ok) {
    std::fprintf(stderr, "stored %d value %d, model %ld\n", stored, value, expected);
    std::abort();
  }
  return 0;
}
