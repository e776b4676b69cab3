// The idle counts: the number of empty polls follows from the time waited,
// then each wait's own counting rule, checked against that rule run as the
// loop it describes.
#include "core/base/idle_count.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "tangleword/cryptogram.hpp"

namespace {

TEST(IdleCount, PollsFromTheTimeWaited) {
  EXPECT_EQ(polls_in(1'000'000, 500), 2000u);
  EXPECT_EQ(polls_in(1'000'499, 500), 2000u);  // a poll not finished is not counted
  EXPECT_EQ(polls_in(499, 500), 0u);
  EXPECT_EQ(polls_in(0, 500), 0u);
  EXPECT_EQ(polls_in(-1000, 500), 0u);
  EXPECT_EQ(polls_in(3'600'000'000'000, 1), 3'600'000'000'000u);  // an hour in 1 ns polls
}

TEST(IdleCount, StartPageCountWrapsAt65536AndArrivesSigned) {
  uint16_t count = 0;  // the loop: one more for every empty poll, 16 bits wide
  for (uint64_t polls = 0; polls <= 200'000; ++polls, ++count)
    ASSERT_EQ(start_page_seed(polls), static_cast<int16_t>(count)) << polls << " polls";
  const struct {
    uint64_t polls;
    int16_t seed;
  } kCases[] = {{0, 0}, {32767, 32767}, {32768, -32768}, {65535, -1}, {65536, 0}, {65537, 1}};
  for (const auto& c : kCases) EXPECT_EQ(start_page_seed(c.polls), c.seed) << c.polls << " polls";
  EXPECT_EQ(start_page_seed(polls_in(65535 * 700 + 699, 700)), -1);
}

TEST(IdleCount, SeedWaitCountRunsFrom1235To30001AndRoundAgain) {
  int16_t seed_value = 1234;  // the loop as the seed wait describes it
  for (uint64_t polls = 0; polls <= 100'000; ++polls) {
    ASSERT_EQ(seed_wait_count(polls), seed_value) << polls << " polls";
    if (seed_value > 30000) seed_value = 1234;
    ++seed_value;
  }
  const struct {
    uint64_t polls;
    int16_t seed;
  } kCases[] = {{0, 1234},     {1, 1235},          {28766, 30000},       {28767, 30001},
                {28768, 1235}, {2 * 28767, 30001}, {2 * 28767 + 1, 1235}};
  for (const auto& c : kCases) EXPECT_EQ(seed_wait_count(c.polls), c.seed) << c.polls << " polls";
  int16_t longest = seed_wait_count(UINT64_MAX);
  EXPECT_TRUE(longest >= 1235 && longest <= 30001) << longest;
}

}  // namespace
