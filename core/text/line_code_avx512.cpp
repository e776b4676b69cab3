// The coding loop 64 bytes a step, for processors with byte permutes
// (AVX-512 VBMI). Built with this function's own target, so the rest of the
// program runs on any x86-64; chosen only where the processor has it.
#include "core/text/line_code.hpp"
#include "core/text/path_loops.hpp"

#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#include "core/text/text_bytes.hpp"

namespace {

// Bytes from to to of a step, as a mask.
__attribute__((always_inline)) inline __mmask64 piece_of(size_t from, size_t to) {
  const __mmask64 all = ~__mmask64{0};
  return (to == 64 ? all : (__mmask64{1} << to) - 1) & (all << from);
}

// Bytes from to to of a step, stored at o (their output place); byte `from`
// takes the even map when its line has had an even number of bytes written.
// The map is picked by a mask, not a branch: which one it is follows the
// text, and a branch on it would be mispredicted half the time.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline uintptr_t store_piece(
    uintptr_t o, uintptr_t line, size_t from, size_t to, __m512i at_even, __m512i at_odd) {
  constexpr __mmask64 kEvenFirst = 0x5555555555555555u;  // bytes 0, 2, 4 ... of a step
  const __mmask64 evens = kEvenFirst ^ (__mmask64{0} - ((o - line + from) & 1));
  _mm512_mask_storeu_epi8(reinterpret_cast<void*>(o - from), piece_of(from, to),
                          _mm512_mask_blend_epi8(evens, at_odd, at_even));
  return o + (to - from);
}

// The same bytes as they were read, for the echo.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline uintptr_t store_echo(uintptr_t e,
                                                                                                  size_t from,
                                                                                                  size_t to,
                                                                                                  __m512i bytes) {
  _mm512_mask_storeu_epi8(reinterpret_cast<void*>(e - from), piece_of(from, to), bytes);
  return e + (to - from);
}

// A step takes 64 bytes and codes them all at once, for both parities; the
// bytes between two stops (a line end, an editing byte, a byte with no code)
// are then stored where they go, under a mask, so no load or store reaches
// past the text, its coded room or the echo's room. The steps do not wait on
// one another: where the next one starts is known before this one's stores.
// Addresses are kept as integers: a piece's store starts from where byte 0 of
// the step would go, which may lie before the room, and only its masked
// bytes are written.
template <bool kPrintableOnly, bool kEcho>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) Coded code_lines_avx512_as(const LineCode& code,
                                                                                  std::string_view text, char* out,
                                                                                  char* echo) {
  // A map of 256 bytes is four registers; a byte's low seven bits pick
  // within a pair of them, its high bit the pair.
  const char* even = code.even.data();
  const char* odd = code.odd.data();
  const __m512i even_low0 = _mm512_loadu_si512(even), even_low1 = _mm512_loadu_si512(even + 64);
  const __m512i odd_low0 = _mm512_loadu_si512(odd), odd_low1 = _mm512_loadu_si512(odd + 64);
  const __m512i even_high0 = _mm512_loadu_si512(even + 128);
  const __m512i even_high1 = _mm512_loadu_si512(even + 192);
  const __m512i odd_high0 = _mm512_loadu_si512(odd + 128);
  const __m512i odd_high1 = _mm512_loadu_si512(odd + 192);
  const __m512i cr = _mm512_set1_epi8(kReturn), lf = _mm512_set1_epi8(kLineFeed);
  const __m512i backspace = _mm512_set1_epi8(kBackspace), ctrl_z = _mm512_set1_epi8(kCtrlZ);
  const __m512i space = _mm512_set1_epi8(' '), last_printable = _mm512_set1_epi8('~' - ' ');
  constexpr __mmask64 kAll = ~__mmask64{0};

  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  uintptr_t o = reinterpret_cast<uintptr_t>(out);  // where the next coded byte goes
  uintptr_t line = o;                // where the current line's output began: the parity counts written bytes
  const unsigned char* line_in = p;  // and where it began in the text
  uintptr_t e = reinterpret_cast<uintptr_t>(echo);  // the echo so far, as o
  uintptr_t line_echo = e;                          // where the line's echo began
  size_t left_out = 0;
  size_t line_left_out = 0;  // left_out where the line began
  // 1 when the step starts with the LF of a CR LF pair the step before ended
  // at: it is passed over there. The steps go on 64 bytes at a time whatever
  // they hold, so the next step's load never waits on this one's stops.
  size_t passed_over = 0;
  while (p < end) {
    const size_t ahead = static_cast<size_t>(end - p);
    const __mmask64 in_text = ahead >= 64 ? kAll : (__mmask64{1} << ahead) - 1;
    // A masked load only at the text's end: it costs more than a plain one.
    const __m512i bytes = ahead >= 64 ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(in_text, p);
    // The bytes the loop stops at: the editing bytes, and bytes with no code.
    const __mmask64 editing = _mm512_cmpeq_epi8_mask(bytes, cr) | _mm512_cmpeq_epi8_mask(bytes, lf) |
                              _mm512_cmpeq_epi8_mask(bytes, backspace) | _mm512_cmpeq_epi8_mask(bytes, ctrl_z);
    __mmask64 stops = editing;
    __mmask64 no_code = 0;  // stops that are only left out
    if constexpr (kPrintableOnly) {
      stops = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(bytes, space), last_printable);
      no_code = stops & ~editing & in_text;
    }
    stops &= in_text & (kAll << passed_over);

    __m512i at_even = _mm512_permutex2var_epi8(even_low0, bytes, even_low1);
    __m512i at_odd = _mm512_permutex2var_epi8(odd_low0, bytes, odd_low1);
    if constexpr (!kPrintableOnly) {  // printable bytes are all below 128
      const __mmask64 high = _mm512_movepi8_mask(bytes);
      at_even = _mm512_mask_blend_epi8(high, at_even, _mm512_permutex2var_epi8(even_high0, bytes, even_high1));
      at_odd = _mm512_mask_blend_epi8(high, at_odd, _mm512_permutex2var_epi8(odd_high0, bytes, odd_high1));
    }

    size_t from = passed_over;  // the first byte of the step not yet stored or passed over
    passed_over = 0;
    const size_t size = ahead >= 64 ? 64 : ahead;  // bytes of the text in this step
    while (stops) {
      const size_t at = static_cast<size_t>(__builtin_ctzll(stops));
      stops &= stops - 1;
      // A store with no byte in it is skipped: with an empty mask it still
      // costs as much as a page fault where the output was never written.
      if (at > from) {
        o = store_piece(o, line, from, at, at_even, at_odd);
        if constexpr (kEcho) e = store_echo(e, from, at, bytes);
      }
      from = at + 1;
      const unsigned char c = p[at];
      if (c == kReturn || c == kLineFeed) {  // an LF here is alone: a pair's goes with its CR
        std::memcpy(reinterpret_cast<void*>(o), code.line_end, sizeof code.line_end);
        o += code.line_end_size;
        if constexpr (kEcho) {
          std::memcpy(reinterpret_cast<void*>(e), kCrLf.data(), 2);
          e += 2;
        }
        line = o;
        line_echo = e;
        line_in = p + at + 1;
        line_left_out = left_out;
        if (c == kReturn && p + at + 1 < end && p[at + 1] == kLineFeed) {
          ++line_in;
          if (at + 1 < 64) {
            stops &= stops - 1;  // the LF, which is the next stop
            from = at + 2;
          } else {
            passed_over = 1;  // the LF starts the next step
          }
        }
      } else if (c == kBackspace && left_out == line_left_out) {
        if (o != line) --o;  // every byte of the line was written: the last one is taken back
      } else if (c == kBackspace || c == kCtrlZ) {
        return {static_cast<size_t>(line - reinterpret_cast<uintptr_t>(out)), line_left_out,
                static_cast<size_t>(line_in - reinterpret_cast<const unsigned char*>(text.data())),
                static_cast<size_t>(line_echo - reinterpret_cast<uintptr_t>(echo))};
      } else {  // bytes with no code: every one of them in a row is left out at once
        const __mmask64 run = ~(no_code >> at);
        const size_t to = run == 0 ? 64 : at + static_cast<size_t>(__builtin_ctzll(run));
        left_out += to - at;
        if constexpr (kEcho) e = store_echo(e, at, to, bytes);
        from = to;
        stops &= to == 64 ? 0 : kAll << to;
      }
    }
    if (from < size) {
      o = store_piece(o, line, from, size, at_even, at_odd);
      if constexpr (kEcho) e = store_echo(e, from, size, bytes);
    }
    p += size;
  }
  return {static_cast<size_t>(o - reinterpret_cast<uintptr_t>(out)), left_out, text.size(),
          static_cast<size_t>(e - reinterpret_cast<uintptr_t>(echo))};
}

}  // namespace

Coded code_lines_avx512vbmi(const LineCode& code, std::string_view text, char* out, char* echo) {
  if (echo)
    return code.printable_only ? code_lines_avx512_as<true, true>(code, text, out, echo)
                               : code_lines_avx512_as<false, true>(code, text, out, echo);
  return code.printable_only ? code_lines_avx512_as<true, false>(code, text, out, echo)
                             : code_lines_avx512_as<false, false>(code, text, out, echo);
}

#endif
