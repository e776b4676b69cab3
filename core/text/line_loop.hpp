#pragma once
// The loop behind code_lines, over a step that codes several bytes at once:
// the plain loop's step of a word through the pair table, or a vector step.
// Only line_code*.cpp include it. Everything here is inlined into the entry
// that chooses the step, so that a loop built for a processor's own target
// leaves no copy of anything it shares with the plain loop for the linker to
// pick there.
#include <cstring>
#include <string_view>

#include "core/text/line_code.hpp"
#include "core/text/text_bytes.hpp"

// A step has
//   static constexpr size_t kWidth;          bytes it takes, kWidth of the text left at least
//   bool takes(size_t place) const;          it may start where the parity of the line so far is place
//   template <bool kPrintableOnly>
//   size_t code(const char* p, char* o, size_t place) const;
// code writes kWidth bytes at o, the code of those at p from a place of that
// parity on, and returns how many of them are right: all, or those before
// the first that needs more than its map (a stop). The bytes after a stop are
// then written over. A stop may come early, never late.
//
// A byte's place counts the bytes written before it in its line: a left-out
// byte takes none, so the written bytes alone decide the parity. While kWidth
// text bytes remain, coded_room and echo_room leave space for kWidth more:
// every byte of the text taken so far gave at most one byte of output but
// the line ends, which coded_room counts apart.
template <class Step, bool kPrintableOnly, bool kEcho, bool kKeepEnds>
__attribute__((always_inline)) inline Coded code_lines_as(const Step& step, const LineCode& code, std::string_view text,
                                                          char* out, char* echo) {
  const ByteMap* maps[2] = {&code.even, &code.odd};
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
    while (step.takes(static_cast<size_t>(o - line) & 1) && static_cast<size_t>(end - p) >= Step::kWidth) {
      const size_t k = step.template code<kPrintableOnly>(p, o, static_cast<size_t>(o - line) & 1);
      if constexpr (kEcho) {
        std::memcpy(e, p, Step::kWidth);
        e += k;
      }
      p += k;
      o += k;
      if (k != Step::kWidth) break;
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

// code_lines on the step given, for the kind of code given.
template <class Step>
__attribute__((always_inline)) inline Coded code_lines_by(const Step& step, const LineCode& code, std::string_view text,
                                                          char* out, char* echo) {
  if (code.line_ends_as_they_stand)
    return code.printable_only ? code_lines_as<Step, true, false, true>(step, code, text, out, echo)
                               : code_lines_as<Step, false, false, true>(step, code, text, out, echo);
  if (echo)
    return code.printable_only ? code_lines_as<Step, true, true, false>(step, code, text, out, echo)
                               : code_lines_as<Step, false, true, false>(step, code, text, out, echo);
  return code.printable_only ? code_lines_as<Step, true, false, false>(step, code, text, out, echo)
                             : code_lines_as<Step, false, false, false>(step, code, text, out, echo);
}
