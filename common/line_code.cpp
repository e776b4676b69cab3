#include "line_code.hpp"

#include "words.hpp"

namespace {

// Whole words while no byte in them needs more than its map; the word holding
// the first such byte is coded too, and the bytes after it are written over.
template <bool kPrintableOnly>
size_t code_lines_as(const LineCode& code, std::string_view text, char* out) {
  const ByteMap* maps[2] = {&code.even, &code.odd};
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* line = p;  // where the current line began
  char* o = out;
  auto at = [&](const char* q) -> const ByteMap& { return *maps[static_cast<size_t>(q - line) & 1]; };
  for (;;) {
    while (end - p >= 8) {
      uint64_t w = load_word(p);
      uint64_t stops = kPrintableOnly ? bytes_unprintable(w) : bytes_equal(w, 13);
      const ByteMap& a = at(p);
      const ByteMap& b = at(p + 1);
      for (int k = 0; k < 8; k += 2) {
        o[k] = a[static_cast<unsigned char>(p[k])];
        o[k + 1] = b[static_cast<unsigned char>(p[k + 1])];
      }
      if (stops == 0) {
        p += 8;
        o += 8;
        continue;
      }
      size_t k = first_flagged(stops);
      p += k;
      o += k;
      break;
    }
    if (p == end) break;
    unsigned char c = static_cast<unsigned char>(*p);
    bool printable = c >= 32 && c <= 126;
    if (!kPrintableOnly || printable) *o++ = at(p)[c];
    ++p;
    if (c == 13) {
      *o++ = code.after_cr[0];
      *o++ = code.after_cr[1];
      if (p != end && *p == 10) ++p;  // the LF that joins the next line
      line = p;
    }
  }
  return static_cast<size_t>(o - out);
}

}  // namespace

size_t code_lines(const LineCode& code, std::string_view text, char* out) {
  return code.printable_only ? code_lines_as<true>(code, text, out)
                             : code_lines_as<false>(code, text, out);
}
