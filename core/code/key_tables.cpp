#include "core/code/key_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/base/random.hpp"

namespace {

constexpr uint32_t kLast = 95;                           // the table's last index: the one a pass does not draw
constexpr uint32_t kValueSum = kLast * (kLast + 1) / 2;  // of the values 1 to 95
constexpr size_t kKeysABlock = 16;                       // keys drawn side by side, a lane each
constexpr size_t kLanes = 8;                             // keys a vector holds
constexpr size_t kVectors = kKeysABlock / kLanes;        // vectors a block's keys fill
constexpr size_t kDraws = 64;                            // draws made ahead at a time for each key of a block
constexpr size_t kWords = kDraws / 64;                   // 64-bit words of a key's marks over them
static_assert(kDraws % 64 == 0 && kKeysABlock % kLanes == 0);

// A generator's state in each lane. Vectors of 256 bits: the compiler
// keeps a vector wider than the target's in memory, each operation a load
// and a store.
using Lanes = uint32_t __attribute__((vector_size(4 * kLanes)));
using SignedLanes = int32_t __attribute__((vector_size(4 * kLanes)));

// What the block's generators give, draw by draw, ahead of the draws that
// use it; vector v holds keys v * kLanes on.
struct Ahead {
  // The value random_between(95) gives, 1 to 95, 0 at the one result that
  // gives none (-32768); above it (shifted by 8) the result, 0 to 32768,
  // for a pass's first index, drawn too seldom to be worked out here.
  Lanes value[kVectors][kDraws];
  // Bit i % 32 of word i / 32: the value of draw i is not among the lane's
  // Given (below) as this lot began, and no draw before it in this lot gave
  // it. Only such a draw can be taken: a pass takes each value at its first
  // draw, unless that falls on the value's own index.
  Lanes fresh[kVectors][kDraws / 32];
};

// The values each lane's next lot of draws cannot take, bit v of the 96
// (bit 0, no value, always set), as three words of 32: every value drawn
// since its pass opened, but those refused whose next draw is still to come.
// Kept by make_ahead from lot to lot; the walk sets a lane's where its pass
// opens, and takes out the values it refused last.
struct Given {
  Lanes word[3];
  void set(size_t lane, uint64_t low, uint64_t high) {
    word[0][lane] = static_cast<uint32_t>(low);
    word[1][lane] = static_cast<uint32_t>(low >> 32);
    word[2][lane] = static_cast<uint32_t>(high);
  }
  void take_out(size_t lane, uint32_t v) { word[v / 32][lane] &= ~(1u << (v % 32)); }
};

// u mod m for every u up to 2^15, in place, by a multiply: u / m is u times
// 2^22 / m (rounded up), shifted back.
__attribute__((always_inline)) inline void reduce(Lanes& u, uint32_t m) {
  u -= ((u * (((1u << 22) + m - 1) / m)) >> 22) * m;
}

// Steps one vector of the block's generators kDraws times, side by side,
// and marks the draws that can be taken.
__attribute__((target_clones("avx512f", "avx2", "default"))) void make_ahead(Lanes& states, Given& given,
                                                                             Lanes (&value)[kDraws],
                                                                             Lanes (&fresh)[kDraws / 32]) {
  Lanes s = states;
  Lanes seen0 = given.word[0], seen1 = given.word[1], seen2 = given.word[2];
  Lanes marks{};
  for (size_t i = 0; i < kDraws; ++i) {
    RandomGenerator::step(s);
    // The result is the low half read as a signed number, made positive;
    // 0x8000 (-32768) gives no value.
    const SignedLanes low = reinterpret_cast<SignedLanes>(s << 16) >> 16;
    const Lanes size = reinterpret_cast<Lanes>(low < 0 ? -low : low);
    Lanes any = size;
    reduce(any, kLast);
    any = (any + 1) & (size != 0x8000);
    value[i] = any | (size << 8);
    // The value's bit in the word of 32 that holds it.
    const Lanes word = any / 32;
    const Lanes bit = (Lanes{} + 1) << (any % 32);
    const Lanes in0 = bit & (word == 0), in1 = bit & (word == 1), in2 = bit & (word == 2);
    const Lanes hit = (seen0 & in0) | (seen1 & in1) | (seen2 & in2);
    marks = (marks >> 1) | ((hit == 0) & 0x80000000u);  // draw i at bit i % 32 once 32 are in
    seen0 |= in0;
    seen1 |= in1;
    seen2 |= in2;
    if (i % 32 == 31) {
      fresh[i / 32] = marks;
      marks = Lanes{};
    }
  }
  states = s;
  given.word[0] = seen0;
  given.word[1] = seen1;
  given.word[2] = seen2;
}

// One key's draws: draw_derangement's passes, over the values made ahead.
struct Draw {
  uint32_t k = 1;            // the index being drawn; 1 opens a pass
  int table = 0;             // 0 the even table, 1 the odd one, 2 both done
  int16_t* map = nullptr;    // the table being drawn
  int16_t* unmap = nullptr;  // its inverse, each value's index written as it is taken
  uint32_t sum = 0;          // of the values given out in the pass
  EncoderTables tables;      // what is drawn so far

  void start() {
    table = 0;
    map = tables.even_encode.data();
    unmap = tables.even_decode.data();
    k = 1;
  }
};

// One lane's view of the values made ahead.
struct LaneAhead {
  const Ahead& ahead;
  Given& given;  // the lane's vector of them
  size_t lane;
  uint32_t word(size_t i) const { return ahead.value[lane / kLanes][i][lane % kLanes]; }
  uint32_t any(size_t i) const { return word(i) & 0xFF; }
  // random_between(94) + 1, 2 to 95, or 0 at the result that gives none.
  uint32_t first(size_t i) const {
    const uint32_t result = word(i) >> 8;
    return result == 0x8000 ? 0 : result % (kLast - 1) + 2;
  }
};

// Opens a pass at draw i: its first index takes the first value there is.
// The draw after it, or kDraws where the values ran out (the pass opened or not).
size_t open_pass(Draw& d, const LaneAhead& values, size_t i) {
  for (; i < kDraws; ++i) {
    const uint32_t v = values.first(i);
    if (v == 0) continue;  // refused: drawn again
    d.map[1] = static_cast<int16_t>(v);
    d.unmap[v] = 1;
    d.sum = v;
    d.k = 2;
    return i + 1;
  }
  return kDraws;
}

// Marks the draws from i on that can be taken, for a pass just opened (the
// marks were made for the one before), and leaves what the next lot's cannot.
void mark_from(const Draw& d, const LaneAhead& values, size_t i, uint64_t (&marks)[kWords]) {
  // In registers: a word in memory would wait on its store at every draw.
  const uint32_t first = static_cast<uint32_t>(d.map[1]);
  uint64_t low = 1 | static_cast<uint64_t>(first < 64) << (first & 63);
  uint64_t high = static_cast<uint64_t>(first >= 64) << (first & 63);
  for (size_t w = i / 64; w < kWords; ++w) {
    uint64_t word = 0;
    for (size_t end = (w + 1) * 64; i < end; ++i) {
      const uint32_t v = values.any(i);
      const uint64_t in_low = static_cast<uint64_t>(v < 64) << (v & 63);
      const uint64_t in_high = static_cast<uint64_t>(v >= 64) << (v & 63);
      word |= static_cast<uint64_t>(((low & in_low) | (high & in_high)) == 0) << (i % 64);
      low |= in_low;
      high |= in_high;
    }
    marks[w] = word;
  }
  values.given.set(values.lane % kLanes, low, high);
}

// Ends the pass just drawn: again when the last index would stand for
// itself, else the table is finished with the one value left. False once
// both tables are drawn.
bool end_pass(Draw& d) {
  d.k = 1;
  const uint32_t last = kValueSum - d.sum;
  if (last == kLast) return true;
  d.map[kLast] = static_cast<int16_t>(last);
  d.unmap[last] = static_cast<int16_t>(kLast);
  if (++d.table == 2) return false;
  d.map = d.tables.odd_encode.data();
  d.unmap = d.tables.odd_decode.data();
  return true;
}

// The draws of one lane over the values made ahead, until both tables are
// drawn or the values run out. Only the marked draws are looked at: a pass
// draws each index until a value comes that is neither given out nor the
// index's own, so most draws late in a pass are refused, and the marks
// pass over them at once.
void draw_lane(Draw& d, const LaneAhead& values) {
  uint64_t marks[kWords];
  const Lanes(&fresh)[kDraws / 32] = values.ahead.fresh[values.lane / kLanes];
  for (size_t w = 0; w < kWords; ++w)
    marks[w] = fresh[2 * w][values.lane % kLanes] | static_cast<uint64_t>(fresh[2 * w + 1][values.lane % kLanes]) << 32;
  size_t i = 0;
  if (d.k == 1) {  // the marks were made for a pass not yet open
    i = open_pass(d, values, 0);
    if (d.k == 1) return;
    mark_from(d, values, i, marks);
    if (i == kDraws) return;
  }
  size_t w = i / 64;
  uint64_t m = marks[w];
  // The fields a take changes, in registers: the compiler cannot tell the
  // table's stores from the fields, and would store and load them at each.
  uint32_t k = d.k, sum = d.sum;
  int16_t* map = d.map;
  int16_t* unmap = d.unmap;
  for (;;) {
    while (m == 0 && ++w < kWords) m = marks[w];
    if (m == 0) break;
    const size_t at = w * 64 + static_cast<size_t>(__builtin_ctzll(m));
    m &= m - 1;
    const uint32_t v = values.any(at);
    if (v == k) [[unlikely]] {
      // The index's own value, refused: its next draw may be taken.
      size_t next = at + 1;
      while (next < kDraws && values.any(next) != v) ++next;
      if (next == kDraws) {  // marked in the next lot
        values.given.take_out(values.lane % kLanes, v);
        continue;
      }
      if (next / 64 == w)
        m |= uint64_t{1} << (next % 64);
      else
        marks[next / 64] |= uint64_t{1} << (next % 64);
      continue;
    }
    map[k] = static_cast<int16_t>(v);
    unmap[v] = static_cast<int16_t>(k);
    sum += v;
    if (++k < kLast) [[likely]]
      continue;
    d.sum = sum;
    if (!end_pass(d)) return;
    i = open_pass(d, values, at + 1);
    if (d.k == 1) return;
    mark_from(d, values, i, marks);
    if (i == kDraws) return;
    w = i / 64;
    m = marks[w];
    k = d.k, sum = d.sum, map = d.map, unmap = d.unmap;
  }
  d.k = k;
  d.sum = sum;
}

}  // namespace

void draw_key_tables(int first, size_t count, const std::function<void(int key, const EncoderTables&)>& each) {
  const std::unique_ptr<Ahead> ahead(new Ahead);
  const std::unique_ptr<Draw[]> draws(new Draw[kKeysABlock]);
  Lanes states[kVectors]{};
  Given given[kVectors]{};  // set for a lane where its pass opens
  int keys[kKeysABlock];    // the key each lane draws
  size_t started = 0;       // keys given a lane so far
  // A lane whose key is drawn takes the next, so that no lane is stepped
  // idle while another's key needs more draws (about 1,000, some twice as many).
  auto start = [&](size_t j) {
    if (started == count) {
      draws[j].table = 2;  // nothing left to draw
      return false;
    }
    keys[j] = first + static_cast<int>(started++);
    RandomGenerator rng;
    rng.seed_random(static_cast<int16_t>(keys[j]));
    states[j / kLanes][j % kLanes] = rng.state;
    draws[j].start();
    return true;
  };
  size_t drawing = 0;  // lanes with a key
  for (size_t j = 0; j < kKeysABlock; ++j) drawing += start(j);
  while (drawing > 0) {
    for (size_t v = 0; v < kVectors; ++v) make_ahead(states[v], given[v], ahead->value[v], ahead->fresh[v]);
    for (size_t j = 0; j < kKeysABlock; ++j) {
      Draw& d = draws[j];
      if (d.table == 2) continue;
      draw_lane(d, LaneAhead{*ahead, given[j / kLanes], j});
      if (d.table != 2) continue;
      each(keys[j], d.tables);
      drawing -= !start(j);
    }
  }
}
