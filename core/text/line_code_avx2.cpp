// The plain loop 32 bytes a step, for processors with AVX2. Only the entry
// and its step carry that target, and the entry takes in the whole loop, so
// the rest of the program runs on any x86-64; chosen only where the
// processor has it.
#include "core/text/line_code.hpp"
#include "core/text/vector_code.hpp"

#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "core/text/line_loop.hpp"

namespace {

// Bytes 0, 2, 4 ... of a step from byte 0, bytes 1, 3, 5 ... from byte 1.
alignas(64) constexpr uint8_t kAlternate[64] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
                                                0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
                                                0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
                                                0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};

// A printable byte less 32 picks one of the 95 entries of a map from 32 on,
// looked up in six tables of 16 by byte shuffles: the lookup in table k takes
// the index less 16k, which gives 0 once below 0 and its low four bits
// otherwise, the same in every table. So each table holds its entries XORed
// with those of the table before, and the lookups XORed together leave the
// entry of the last table reached. Bytes outside 32 to 126 are stops.
struct Avx2Step {
  static constexpr size_t kWidth = 32;
  static constexpr int kTables = 6;
  __m256i even[kTables];  // the even map from 32 on, 16 entries a table, each XORed with the one before
  __m256i odd[kTables];   // the same for the odd map

  __attribute__((target("avx2"))) explicit Avx2Step(const LineCode& code) {
    for (int k = 0; k < kTables; ++k) {
      char e[16], o[16];
      for (int j = 0; j < 16; ++j) {
        const size_t at = static_cast<size_t>(32 + 16 * k + j);
        e[j] = static_cast<char>(code.even[at] ^ (k > 0 ? code.even[at - 16] : 0));
        o[j] = static_cast<char>(code.odd[at] ^ (k > 0 ? code.odd[at - 16] : 0));
      }
      even[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e)));
      odd[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(o)));
    }
  }

  bool takes(size_t) const { return true; }

  // Both maps from the same indexes, then each byte's by the parity of its
  // place: a mask, not a branch, for the parity follows the text.
  template <bool>
  __attribute__((target("avx2"))) size_t code(const char* p, char* o, size_t place) const {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i sixteen = _mm256_set1_epi8(16);
    __m256i index = _mm256_sub_epi8(bytes, _mm256_set1_epi8(' '));
    __m256i at_even = _mm256_shuffle_epi8(even[0], index);
    __m256i at_odd = _mm256_shuffle_epi8(odd[0], index);
    for (int k = 1; k < kTables; ++k) {
      index = _mm256_sub_epi8(index, sixteen);
      at_even = _mm256_xor_si256(at_even, _mm256_shuffle_epi8(even[k], index));
      at_odd = _mm256_xor_si256(at_odd, _mm256_shuffle_epi8(odd[k], index));
    }
    const __m256i evens = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kAlternate + place));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_blendv_epi8(at_odd, at_even, evens));
    // 32 to 126 moved to -128 to -34: one signed compare finds the rest.
    const __m256i moved = _mm256_add_epi8(bytes, _mm256_set1_epi8(128 - 32));
    const uint32_t stops = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpgt_epi8(moved, _mm256_set1_epi8(static_cast<char>('~' - 32 - 128)))));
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
