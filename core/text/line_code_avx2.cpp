// The plain loop 32 bytes a step, for processors with AVX2. Only the entry
// and its step carry that target, and the entry takes in the whole loop, so
// the rest of the program runs on any x86-64; chosen only where the
// processor has it.
#include "core/text/line_code.hpp"
#include "core/text/path_loops.hpp"

#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "core/text/line_loop.hpp"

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

// A printable byte less 32 picks one of the 95 entries of a map from 32 on,
// looked up in six tables of 16 by byte shuffles: the lookup in table k takes
// the index less 16k, which gives 0 once below 0 and its low four bits
// otherwise, the same in every table. So each table holds its entries XORed
// with those of the table before, and the lookups XORed together leave the
// entry of the last table reached. A shuffle looks up each 16-byte lane in
// its own table: the step's bytes are gathered so that those of the even map
// fill the low lane and those of the odd map the high one, looked up once,
// and put back. Bytes outside 32 to 126 are stops.
struct Avx2Step {
  static constexpr size_t kWidth = 32;
  static constexpr int kTables = 6;
  __m256i tables[kTables];       // the even map from 32 on in the low lane, the odd in the high, 16 entries a
                                 // table, each XORed with the one before
  __m256i table_start[kTables];  // the byte each table starts at, 32 + 16k, in every byte
  __m256i to_printable_low;      // 128 - 32 in every byte
  __m256i printable_high;        // '~' less 32 less 128 in every byte

  __attribute__((target("avx2"))) explicit Avx2Step(const LineCode& code) {
    for (int k = 0; k < kTables; ++k) {
      alignas(32) char t[32];
      for (int j = 0; j < 16; ++j) {
        const size_t at = static_cast<size_t>(32 + 16 * k + j);
        t[j] = static_cast<char>(code.even[at] ^ (k > 0 ? code.even[at - 16] : 0));
        t[16 + j] = static_cast<char>(code.odd[at] ^ (k > 0 ? code.odd[at - 16] : 0));
      }
      tables[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
      table_start[k] = _mm256_set1_epi8(static_cast<char>(32 + 16 * k));
    }
    to_printable_low = _mm256_set1_epi8(128 - 32);
    printable_high = _mm256_set1_epi8(static_cast<char>('~' - 32 - 128));
    // Hidden from the compiler, which would otherwise build each of these
    // again at every step, out of a general register, rather than keep it.
    for (__m256i& start : table_start) __asm__("" : "+x"(start));
    __asm__("" : "+x"(to_printable_low), "+x"(printable_high));
  }

  bool takes(size_t) const { return true; }

  template <bool>
  __attribute__((target("avx2"))) size_t code(const char* p, char* o, size_t place) const {
    constexpr int kSwapMiddle = 0xD8;  // qwords 0, 2, 1, 3: each lane's second half swapped with the other's first
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i gather = _mm256_load_si256(reinterpret_cast<const __m256i*>(kArranged.gather[place]));
    const __m256i scatter = _mm256_load_si256(reinterpret_cast<const __m256i*>(kArranged.scatter[place]));
    // 32 to 126 moved to -128 to -34: one signed compare finds the rest.
    const uint32_t stops = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_add_epi8(bytes, to_printable_low), printable_high)));
    // Table 0 takes the byte as it is: below 128, its low four bits are those
    // of the byte less 32.
    const __m256i arranged = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(bytes, gather), kSwapMiddle);
    __m256i coded = _mm256_shuffle_epi8(tables[0], arranged);
    for (int k = 1; k < kTables; ++k)
      coded = _mm256_xor_si256(coded, _mm256_shuffle_epi8(tables[k], _mm256_sub_epi8(arranged, table_start[k])));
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
