#include "core/base/random.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The step as the textbook describes it with exact wide arithmetic, followed by
// the unconditional subtraction of the modulus.
uint32_t wide_step(uint32_t u) {
  uint64_t p = 16807ull * u;
  uint64_t v = (p & 0x7FFFFFFFull) + (p >> 31);
  return static_cast<uint32_t>(v - 2147483647ull);
}

TEST(RandomGenerator, HalfWordStepEqualsWideArithmetic) {
  RandomGenerator g;
  uint32_t probe = 1;
  for (int i = 0; i < 200000; ++i) {
    probe = probe * 2654435761u + 12345u;  // states from everywhere in 32 bits
    g.state = probe;
    g.next_random();
    ASSERT_EQ(g.state, wide_step(probe)) << "from state " << probe;
  }
}

TEST(RandomGenerator, ZeroSeedMovesOnAndNegativeSeedsSignExtend) {
  RandomGenerator g;
  g.seed_random(0);
  g.next_random();
  EXPECT_EQ(g.state, static_cast<uint32_t>(-2147483647));  // 0 - modulus, mod 2^32
  g.seed_random(-1);
  EXPECT_EQ(g.state, 0xFFFFFFFFu);
  RandomGenerator a, b;
  a.seed_random(-5);
  b.state = 0x0000FFFBu;  // the same 16 bits, zero-extended
  EXPECT_NE(a.next_random(), b.next_random());
}

TEST(RandomGenerator, ResultsFollowTheLowHalfOfTheState) {
  RandomGenerator g;
  g.seed_random(777);
  int negatives = 0;
  for (int i = 0; i < 2'000'000; ++i) {
    int16_t r = g.next_random();
    int16_t low = static_cast<int16_t>(g.state & 0xFFFF);
    if (low == INT16_MIN) {
      ASSERT_EQ(r, INT16_MIN);
      ++negatives;
    } else {
      ASSERT_EQ(r, low < 0 ? -low : low);
      ASSERT_GE(r, 0);
    }
  }
  // About once in 65536 steps.
  EXPECT_GT(negatives, 10);
  EXPECT_LT(negatives, 60);
}

TEST(RandomGenerator, StateUsuallyLooksNegative) {
  RandomGenerator g;
  g.seed_random(42);
  int negative_states = 0;
  for (int i = 0; i < 10000; ++i) {
    g.next_random();
    if (static_cast<int32_t>(g.state) < 0) ++negative_states;
  }
  EXPECT_GT(negative_states, 9990);
}

TEST(RandomGenerator, DrawAfterTheNegativeResult) {
  struct Case {
    int16_t n, expected;
  };
  for (Case c : {Case{25, -17}, Case{26, -7}, Case{94, -55}, Case{95, -87}}) {
    RandomGenerator g;
    g.state = 0;
    // Find a state whose next step gives a low half of 0x8000.
    for (uint32_t s = 1;; ++s) {
      g.state = s;
      RandomGenerator probe = g;
      if (probe.next_random() == INT16_MIN) break;
    }
    EXPECT_EQ(g.random_between(c.n), c.expected) << "n = " << c.n;
  }
}

TEST(RandomGenerator, SameSeedSameSequence) {
  RandomGenerator a, b;
  a.seed_random(-12345);
  b.seed_random(-12345);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.random_between(95), b.random_between(95));
}

}  // namespace
