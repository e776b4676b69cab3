#include "core/text/line_code.hpp"

#include <cstring>

#include "core/text/text_bytes.hpp"
#include "core/text/vector_code.hpp"

void build_pairs(LineCode& code) {
  code.pairs.resize(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const char in[2] = {static_cast<char>(a), static_cast<char>(b)};
      const char out[2] = {code.even[static_cast<size_t>(a)], code.odd[static_cast<size_t>(b)]};
      uint16_t key, value;
      std::memcpy(&key, in, 2);
      std::memcpy(&value, out, 2);
      code.pairs[key] = value;
    }
}

void prepare_coding(LineCode& code, CodingPath path, uint64_t most_text) {
  code.path = path;
  if (path == CodingPath::plain && most_text >= kPairTableWorth) build_pairs(code);
}

void use_unix_line_ends(LineCode& code) {
  uint8_t kept = 0;
  for (uint8_t i = 0; i < code.line_end_size; ++i)
    if (code.line_end[i] != kReturn) code.line_end[kept++] = code.line_end[i];
  code.line_end_size = kept;
}

namespace {

// Whole words while no byte in them needs more than its map; the word holding
// the first such byte is coded too, and the bytes after it are written over.
// A word starts at an even place, so that each pair takes the even map first.
// A byte's place counts the bytes written before it in its line: a left-out
// byte takes none, so the written bytes alone decide the parity.
template <bool kPrintableOnly, bool kEcho, bool kKeepEnds = false>
Coded code_lines_as(const LineCode& code, std::string_view text, char* out, char* echo) {
  const ByteMap* maps[2] = {&code.even, &code.odd};
  const uint16_t* pairs = code.pairs.data();
  const char* p = text.data();
  const char* const end = p + text.size();
  char* o = out;
  char* e = echo;           // the echo so far
  char* line = o;           // where the current line's output began
  char* line_echo = e;      // and its echo
  const char* line_in = p;  // and where it began in the text
  size_t left_out = 0;
  size_t line_left_out = 0;  // left_out where the line began
  for (;;) {
    while (pairs && ((o - line) & 1) == 0 && end - p >= 8) {
      uint64_t w = load_word(p);
      uint64_t stops = kPrintableOnly ? unprintable_bytes(w) : edit_bytes(w);
      for (int k = 0; k < 8; k += 2) {
        uint16_t key;
        std::memcpy(&key, p + k, 2);
        std::memcpy(o + k, &pairs[key], 2);
      }
      if constexpr (kEcho) std::memcpy(e, p, 8);
      size_t k = stops == 0 ? 8 : first_flagged(stops);
      p += k;
      o += k;
      if constexpr (kEcho) e += k;
      if (stops != 0) break;
    }
    if (p == end) break;
    const size_t place = static_cast<size_t>(o - line) & 1;
    const char c = *p++;
    const unsigned char b = static_cast<unsigned char>(c);
    if (kKeepEnds && is_line_end(c)) {
      *o++ = c;  // a pair's LF comes next as a line end of its own: the same bytes
      line = o;
      line_in = p;
      line_left_out = left_out;
    } else if (is_line_end(c)) {  // an LF here is alone: a pair's goes with its CR
      std::memcpy(o, code.line_end, sizeof code.line_end);
      o += code.line_end_size;
      if constexpr (kEcho) {
        std::memcpy(e, kCrLf.data(), 2);
        e += 2;
      }
      if (c == kReturn && p != end && *p == kLineFeed) ++p;
      line = o;
      line_echo = e;
      line_in = p;
      line_left_out = left_out;
    } else if (c == kBackspace && left_out == line_left_out) {
      if (o != line) --o;  // every byte of the line was written: the last one is taken back
    } else if (c == kBackspace || c == kCtrlZ) {
      return {static_cast<size_t>(line - out), line_left_out, static_cast<size_t>(line_in - text.data()),
              static_cast<size_t>(line_echo - echo)};
    } else {
      if constexpr (kEcho) *e++ = c;
      if (!kPrintableOnly || is_printable(b))
        *o++ = (*maps[place])[b];
      else
        ++left_out;
    }
  }
  return {static_cast<size_t>(o - out), left_out, text.size(), static_cast<size_t>(e - echo)};
}

Coded code_lines_plain(const LineCode& code, std::string_view text, char* out, char* echo) {
  if (code.line_ends_as_they_stand)
    return code.printable_only ? code_lines_as<true, false, true>(code, text, out, echo)
                               : code_lines_as<false, false, true>(code, text, out, echo);
  if (echo)
    return code.printable_only ? code_lines_as<true, true>(code, text, out, echo)
                               : code_lines_as<false, true>(code, text, out, echo);
  return code.printable_only ? code_lines_as<true, false>(code, text, out, echo)
                             : code_lines_as<false, false>(code, text, out, echo);
}

}  // namespace

LineCode plain_text_code() {
  LineCode code;
  for (int b = 0; b < 256; ++b)
    code.even[static_cast<size_t>(b)] = code.odd[static_cast<size_t>(b)] = static_cast<char>(b);
  code.line_end[0] = '\n';
  code.line_end_size = 1;
  return code;
}

LineCode text_as_it_stands_code() {
  LineCode code = plain_text_code();
  code.line_ends_as_they_stand = true;
  return code;
}

Coded code_lines(const LineCode& code, std::string_view text, char* out, char* echo) {
  // The vector loops write fixed line ends only.
  switch (code.line_ends_as_they_stand ? CodingPath::plain : code.path) {
    case CodingPath::plain:
      break;
      // A build without the vector loops never chooses one (machine_has says
      // so): the plain loop is the only one there is.
#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
    case CodingPath::avx512vbmi:
      return code_lines_avx512vbmi(code, text, out, echo);
#else
    case CodingPath::avx512vbmi:
      break;
#endif
  }
  return code_lines_plain(code, text, out, echo);
}
