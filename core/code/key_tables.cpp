#include "core/code/key_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/base/random.hpp"

namespace {

constexpr uint32_t kLast = 95;      // the table's last index: the one a pass does not draw
constexpr size_t kKeysABlock = 16;  // keys whose generators are stepped together
constexpr size_t kDraws = 256;      // draws made ahead at a time for each key of a block
constexpr size_t kInTurn = 4;       // keys whose draws are made in turn: each waits on its last

// A generator's state in each lane: the compiler gives it the widest vectors
// the function's target has.
using Lanes = uint32_t __attribute__((vector_size(4 * kKeysABlock)));
using SignedLanes = int32_t __attribute__((vector_size(4 * kKeysABlock)));
using ByteLanes = uint8_t __attribute__((vector_size(kKeysABlock)));

// What the block's generators give, draw by draw, ahead of the draws that
// use it: the value random_between(95) gives, and for a pass's first index
// random_between(94) + 1; 0 at the one result that gives neither (-32768).
struct Ahead {
  ByteLanes any[kDraws];    // 1 to 95
  ByteLanes first[kDraws];  // 2 to 95
};

// u mod m for every u up to 2^15, in place, by a multiply: u / m is u times
// 2^22 / m (rounded up), shifted back.
__attribute__((always_inline)) inline void reduce(Lanes& u, uint32_t m) {
  u -= ((u * (((1u << 22) + m - 1) / m)) >> 22) * m;
}

// Steps the block's generators kDraws times, side by side.
__attribute__((target_clones("avx512f", "avx2", "default"))) void make_ahead(Lanes& states, Ahead& ahead) {
  Lanes s = states;
  for (size_t i = 0; i < kDraws; ++i) {
    RandomGenerator::step(s);
    // The result is the low half read as a signed number, made positive;
    // 0x8000 (-32768) gives no value. Shifts, not compares: the compiler
    // splits a compare of vectors wider than the target's into each lane's.
    const SignedLanes low = reinterpret_cast<SignedLanes>(s << 16) >> 16;
    const SignedLanes negative = low >> 31;  // all ones where negative
    const SignedLanes size = (low ^ negative) - negative;
    const Lanes magnitude = reinterpret_cast<Lanes>(size);
    const Lanes valid = reinterpret_cast<Lanes>((size - 0x8000) >> 31);  // all ones below 0x8000
    Lanes any = magnitude, first = magnitude;
    reduce(any, kLast);
    reduce(first, kLast - 1);
    ahead.any[i] = __builtin_convertvector((any + 1) & valid, ByteLanes);
    ahead.first[i] = __builtin_convertvector((first + 2) & valid, ByteLanes);
  }
  states = s;
}

// One key's draws: draw_derangement's passes, over the values made ahead.
struct Draw {
  uint32_t k = 1;          // the index being drawn; 1 opens a pass
  int table = 0;           // 0 the even table, 1 the odd one, 2 both done
  int16_t* map = nullptr;  // the table being drawn
  // Value v given out in this pass, a byte each; entry 0, no value, counts
  // as given out, so that the -32768 result is refused with the others.
  uint8_t taken[kLast + 1] = {};
  EncoderTables tables;  // what is drawn so far
  bool handed = false;   // the tables have gone to the caller

  void start() {
    table = 0;
    map = tables.even_encode.data();
    handed = false;
    open_pass();
  }
  void open_pass() {
    std::memset(taken, 0, sizeof taken);
    taken[0] = 1;
    k = 1;
  }
};

// A key's draw as the loop below holds it, in registers: the stores to the
// bytes of taken might touch any field of a Draw, which would then be
// written and read back at every draw, a wait on the store each time.
struct Lane {
  uint32_t k;      // Draw::k
  int16_t* map;    // Draw::map
  uint8_t* taken;  // Draw::taken
  bool done;       // both tables drawn
};

// One draw of index k from a value made ahead; false once both tables are drawn.
__attribute__((always_inline)) inline bool draw_one(Lane& l, Draw& d, uint8_t any, uint8_t first) {
  if (l.k == 1) [[unlikely]] {  // a pass's first index: a value from 2 to 95
    l.map[1] = first;
    l.taken[first] = 1;  // at 0, refused: drawn again
    l.k = first != 0 ? 2 : 1;
    return true;
  }
  // Any value but the index's own and those given out; written either way,
  // it stays only once taken. No branch on it: it follows the draws.
  const uint8_t was = l.taken[any];
  const bool takes = (was == 0) & (any != l.k);
  l.map[l.k] = any;
  l.taken[any] = static_cast<uint8_t>(was | takes);
  l.k += takes;
  if (l.k < kLast) [[likely]]
    return true;
  // Every index but the last is drawn: drawn again when the last would
  // stand for itself, else finished with the one value left.
  l.k = 1;
  if (!l.taken[kLast]) {
    d.open_pass();
    return true;
  }
  uint32_t last = 1;
  while (l.taken[last]) ++last;
  l.map[kLast] = static_cast<int16_t>(last);
  CharTable& decode = d.table == 0 ? d.tables.even_decode : d.tables.odd_decode;
  for (uint32_t n = 1; n <= kLast; ++n) decode[static_cast<size_t>(l.map[n])] = static_cast<int16_t>(n);
  d.open_pass();
  if (++d.table == 2) return false;
  l.map = d.tables.odd_encode.data();
  return true;
}

// The draws of lanes from to from + kInTurn over the values made ahead,
// until both tables of each are drawn or the values run out: several keys
// in turn, so that each draw's wait on the one before it overlaps the others'.
void draw_tables(Draw* draws, const Ahead& ahead, size_t from) {
  Lane lanes[kInTurn];
  for (size_t n = 0; n < kInTurn; ++n) {
    Draw& d = draws[from + n];
    lanes[n] = {d.k, d.map, d.taken, d.table == 2};
  }
  for (size_t i = 0; i < kDraws; ++i)
#pragma GCC unroll 4  // each lane's fields in registers of their own
    for (size_t n = 0; n < kInTurn; ++n)
      if (!lanes[n].done)
        lanes[n].done = !draw_one(lanes[n], draws[from + n], ahead.any[i][from + n], ahead.first[i][from + n]);
  for (size_t n = 0; n < kInTurn; ++n) {
    draws[from + n].k = lanes[n].k;
    draws[from + n].map = lanes[n].map;
  }
}

static_assert(kKeysABlock % kInTurn == 0);

}  // namespace

void draw_key_tables(int first, size_t count, const std::function<void(int key, const EncoderTables&)>& each) {
  const std::unique_ptr<Ahead> ahead(new Ahead);
  const std::unique_ptr<Draw[]> draws(new Draw[kKeysABlock]);
  for (size_t done = 0; done < count; done += kKeysABlock) {
    const size_t keys = std::min(kKeysABlock, count - done);
    Lanes states{};
    for (size_t j = 0; j < kKeysABlock; ++j) {
      RandomGenerator rng;
      rng.seed_random(static_cast<int16_t>(first + static_cast<int>(done + j)));
      states[j] = rng.state;
      draws[j].start();
      if (j >= keys) draws[j].table = 2;  // past the last key: nothing to draw
    }
    // A key needs about 800 draws, some twice as many: the block's values
    // are made a little at a time, until every key's tables are drawn.
    for (bool open = true; open;) {
      make_ahead(states, *ahead);
      for (size_t j = 0; j < kKeysABlock; j += kInTurn) draw_tables(draws.get(), *ahead, j);
      open = false;
      for (size_t j = 0; j < keys; ++j) {
        Draw& d = draws[j];
        if (d.table != 2) {
          open = true;
        } else if (!d.handed) {
          d.handed = true;
          each(first + static_cast<int>(done + j), d.tables);
        }
      }
    }
  }
}
