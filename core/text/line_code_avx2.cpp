// The plain loop 32 bytes a step, for processors with AVX2. Only the entry
// and its step carry that target, and the entry takes in the whole loop, so
// the rest of the program runs on any x86-64; chosen only where the
// processor has it.
#include "core/text/line_code.hpp"
#include "core/text/path_loops.hpp"

#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "core/text/line_loop.hpp"
#include "core/text/text_bytes.hpp"

namespace {

// In-lane byte shuffles that gather a step's bytes by the map they take, the
// even map's eight of each lane first, for a step from an even place and
// from an odd one; and the shuffles that put them back.
struct Arrangements {
  alignas(32) uint8_t gather[2][32];
  alignas(32) uint8_t scatter[2][32];
};
constexpr Arrangements arrangements() {
  Arrangements a{};
  for (int place = 0; place < 2; ++place)
    for (int lane = 0; lane < 32; lane += 16)
      for (int m = 0; m < 16; ++m) {
        const int from = (m < 8 ? 2 * m + place : 2 * (m - 8) + 1 - place);  // the byte of the lane it takes
        a.gather[place][lane + m] = static_cast<uint8_t>(from);
        a.scatter[place][lane + from] = static_cast<uint8_t>(m);
      }
  return a;
}
constexpr Arrangements kArranged = arrangements();

// A byte picks its entry of a map in tables of 16 looked up by byte
// shuffles: the lookup in table k takes the byte less 16k, which gives 0 once
// below 0 and the byte's low four bits otherwise, the same in every table. So
// each table holds its entries XORed with those of the table before, and the
// lookups XORed together leave the entry of the last table reached. Printable
// bytes take the six tables from 32 on, the first with the byte as it is
// (below 128 its low four bits are those of the byte less 32). Where every
// byte has a code, all eight tables below 128 are looked up, and the eight of
// the bytes from 128 on where the step holds one. A shuffle looks up each
// 16-byte lane in its own table: the step's bytes are gathered so that those
// of the even map fill the low lane and those of the odd map the high one,
// looked up once, and put back.
struct Avx2Step {
  static constexpr size_t kWidth = 32;
  static constexpr int kTables = 8;  // of each half of a map
  __m256i low[kTables];              // entries 0 to 127, 16 a table, the even map's in the low lane and the odd's in
                                     // the high, each XORed with the table before
  __m256i high[kTables];             // entries 128 to 255 the same
  __m256i from_32;                   // entries 32 to 47 as they are: the printable bytes' first table
  // Constants, in every byte: 16k for table k (128 for k = 8); 128 - 32,
  // which takes the bytes from 32 on below all others, and where '~' and DEL
  // then lie.
  __m256i start[kTables + 1];
  __m256i to_printable_low, printable_high, del_high;
  // Each editing byte at the place (byte + 1) / 2 picks, the same in both
  // lanes: those places differ, and a byte is one where it finds itself.
  __m256i editing;

  // Entries at to at + 15 of a map, XORed with the 16 before unless at is a
  // half's first; of each map, as a table.
  __attribute__((target("avx2"))) static __m128i lane(const ByteMap& map, size_t at) {
    const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + at));
    if (at % 128 == 0) return entries;
    return _mm_xor_si128(entries, _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + at - 16)));
  }
  __attribute__((target("avx2"))) static __m256i table(const LineCode& code, size_t at) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lane(code.even, at)), lane(code.odd, at), 1);
  }

  // The lookups of index in tables from table `from` on, the first of them
  // in first.
  __attribute__((target("avx2"))) __m256i chain(const __m256i* tables, __m256i first, __m256i index, int from) const {
    __m256i coded = _mm256_shuffle_epi8(first, index);
    for (int k = from + 1; k < kTables; ++k)
      coded = _mm256_xor_si256(coded, _mm256_shuffle_epi8(tables[k], _mm256_sub_epi8(index, start[k])));
    return coded;
  }

  __attribute__((target("avx2"))) explicit Avx2Step(const LineCode& code) {
    for (int k = 0; k < kTables; ++k) {
      low[k] = table(code, static_cast<size_t>(16 * k));
      high[k] = table(code, static_cast<size_t>(128 + 16 * k));
    }
    from_32 = _mm256_xor_si256(low[2], _mm256_xor_si256(low[1], low[0]));
    for (int k = 0; k <= kTables; ++k) start[k] = _mm256_set1_epi8(static_cast<char>(16 * k));
    to_printable_low = _mm256_set1_epi8(128 - 32);
    printable_high = _mm256_set1_epi8(static_cast<char>('~' - 32 - 128));
    del_high = _mm256_set1_epi8(static_cast<char>(127 - 32 - 128));
    alignas(32) char edits[32];
    std::memset(edits, 0xFF, sizeof edits);  // found by no byte: those with a place of their own are no editing byte
    for (char c : {kBackspace, kLineFeed, kReturn, kCtrlZ}) edits[(c + 1) / 2] = edits[16 + (c + 1) / 2] = c;
    editing = _mm256_load_si256(reinterpret_cast<const __m256i*>(edits));
    // Hidden from the compiler, which would otherwise build each constant
    // again at every step, out of a general register, rather than keep it.
    for (__m256i& constant : start) __asm__("" : "+x"(constant));
    __asm__("" : "+x"(to_printable_low), "+x"(printable_high), "+x"(del_high), "+x"(editing));
  }

  bool takes(size_t) const { return true; }

  // The stops: bytes outside 32 to 126 where only those have a code, the
  // editing bytes where every byte has one.
  template <bool kPrintableOnly>
  __attribute__((target("avx2"))) size_t code(const char* p, char* o, size_t place) const {
    constexpr int kSwapMiddle = 0xD8;  // qwords 0, 2, 1, 3: each lane's second half swapped with the other's first
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i gather = _mm256_load_si256(reinterpret_cast<const __m256i*>(kArranged.gather[place]));
    const __m256i scatter = _mm256_load_si256(reinterpret_cast<const __m256i*>(kArranged.scatter[place]));
    const __m256i arranged = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(bytes, gather), kSwapMiddle);
    uint32_t stops;
    __m256i coded;
    if constexpr (kPrintableOnly) {
      stops = static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_add_epi8(bytes, to_printable_low), printable_high)));
      coded = chain(low, from_32, arranged, 2);
    } else {
      const __m256i half = _mm256_avg_epu8(bytes, _mm256_setzero_si256());  // (byte + 1) / 2
      stops = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(editing, half), bytes)));
      // Bytes outside 32 to 127 before the first stop take every table; the
      // lines of most texts have none.
      const uint32_t outside = static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_add_epi8(bytes, to_printable_low), del_high)));
      if ((outside & ((stops & (0u - stops)) - 1)) == 0) {
        coded = chain(low, from_32, arranged, 2);
      } else {  // the high bit picks the half
        coded = _mm256_blendv_epi8(chain(low, low[0], arranged, 0),
                                   chain(high, high[0], _mm256_sub_epi8(arranged, start[kTables]), 0), arranged);
      }
    }
    coded = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(coded, kSwapMiddle), scatter);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), coded);
    return stops == 0 ? kWidth : static_cast<size_t>(__builtin_ctz(stops));
  }
};

}  // namespace

// Flattened: the loop and its step become one function of this target.
__attribute__((target("avx2"), flatten)) Coded code_lines_avx2(const LineCode& code, std::string_view text, char* out,
                                                               char* echo) {
  return code_lines_by(Avx2Step(code), code, text, out, echo);
}

#endif
