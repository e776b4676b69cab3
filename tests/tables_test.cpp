/*
 * Checks the substitution tables that a seeded random generator yields, for the encoder and for
 * the letter puzzle. Each build starts from a fresh seed, since the tables depend on the
 * generator's state. Two tests walk all 65536 seeds and prove the tables are permutations without
 * fixed points, built in few tries. The others compare the bulk key draw with the single build,
 * and run text through finished tables to see which bytes change, stay or vanish.
 */
#include "core/code/tables.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/code/key_tables.hpp"
#include "core/puzzle/letter_map.hpp"
#include "tests/oracles/plain_code.hpp"

namespace {

// Slot 0 is unused and must stay 0; the entries proper are 1 to N - 1. That many values, all in
// range and none seen twice, must use every number once, so no separate check for missing values
// is needed.
template <size_t N>
void expect_derangement(const std::array<int16_t, N>& table, const char* what, int seed) {
  constexpr int n = static_cast<int>(N) - 1;
  std::array<bool, N> seen{};
  ASSERT_EQ(table[0], 0) << what << " seed " << seed;
  for (int k = 1; k <= n; ++k) {
    int v = table[static_cast<size_t>(k)];
    // The range is checked before the value serves as an index into seen.
    ASSERT_GE(v, 1) << what << " seed " << seed;
    ASSERT_LE(v, n) << what << " seed " << seed;
    ASSERT_NE(v, k) << what << " seed " << seed;
    ASSERT_FALSE(seen[static_cast<size_t>(v)]) << what << " seed " << seed;
    seen[static_cast<size_t>(v)] = true;
  }
}

TEST(EncoderTables, EveryKeyGivesInverseDerangementsInFewPasses) {
  int max_passes = 0, second_passes = 0;
  // The counter is an int: an int16_t could never exceed 32767, so the loop would not end.
  for (int key = -32768; key <= 32767; ++key) {
    RandomGenerator rng;
    rng.seed_random(static_cast<int16_t>(key));
    EncoderTables t;
    // One generator serves both pairs without a reseed, so the odd pair is drawn from the state
    // the even pair left behind.
    for (auto [encode, decode] : {std::pair{&t.even_encode, &t.even_decode}, std::pair{&t.odd_encode, &t.odd_decode}}) {
      int passes = build_substitution_pair(rng, *encode, *decode);
      max_passes = std::max(max_passes, passes);
      if (passes > 1) ++second_passes;
      expect_derangement(*encode, "encode", key);
      ASSERT_EQ((*decode)[0], 0);
      for (int k = 1; k <= 95; ++k) ASSERT_EQ((*decode)[static_cast<size_t>((*encode)[k])], k);
    }
    ASSERT_NE(t.even_encode, t.odd_encode) << "key " << key;
  }
  EXPECT_LE(max_passes, 3);
  // At least one key must need a second pass, or the retry would go untested.
  EXPECT_GE(max_passes, 2);
  // About one pair in a hundred needs a second pass.
  double rate = second_passes / 131072.0;
  // Over 131072 pairs (65536 keys, two each) the bounds allow 656 to 2621 repeats.
  EXPECT_GT(rate, 0.005);
  EXPECT_LT(rate, 0.02);
}

TEST(EncoderTables, FixedByTheKeyAlone) {
  EncoderTables a, b;
  RandomGenerator ra, rb;
  ra.seed_random(-6000);
  rb.seed_random(-6000);
  rb.next_random();  // a different history before the reseed changes nothing
  rb.seed_random(-6000);
  build_encoder_tables(ra, a);
  build_encoder_tables(rb, b);
  EXPECT_EQ(a.even_encode, b.even_encode);
  EXPECT_EQ(a.odd_decode, b.odd_decode);
}

// The key search draws every key's tables its own way, many keys side by
// side: each key's are those the key alone gives, handed over once, whatever
// the range asked for (a whole one, a short one, one past a block's edge).
TEST(EncoderTables, TheKeySearchsDrawGivesEachKeyItsOwnTables) {
  // The last range runs from -5 to 15, across zero.
  for (auto [first, count] : {std::pair{-32768, size_t{65536}}, std::pair{100, size_t{3}}, std::pair{-5, size_t{21}}}) {
    std::vector<int> handed(65536);
    size_t wrong = 0;
    draw_key_tables(first, count, [&](int key, const EncoderTables& tables) {
      // Adding 32768 maps keys -32768 to 32767 onto slots 0 to 65535.
      ++handed[static_cast<size_t>(key + 32768)];
      RandomGenerator rng;
      rng.seed_random(static_cast<int16_t>(key));
      EncoderTables alone;
      build_encoder_tables(rng, alone);
      // Every mismatch is counted, but only the first ten are reported one by one, so a broken
      // draw does not flood the log.
      if (tables.even_encode != alone.even_encode || tables.even_decode != alone.even_decode ||
          tables.odd_encode != alone.odd_encode || tables.odd_decode != alone.odd_decode)
        if (++wrong <= 10) ADD_FAILURE() << "key " << key << " drawn otherwise";
    });
    EXPECT_EQ(wrong, 0u) << "keys drawn otherwise, from " << first;
    for (int key = -32768; key <= 32767; ++key) {
      const bool asked = key >= first && key < first + static_cast<int>(count);
      ASSERT_EQ(handed[static_cast<size_t>(key + 32768)], asked ? 1 : 0) << "key " << key;
    }
  }
}

TEST(EncoderTables, LineRoundTripsWithParity) {
  RandomGenerator rng;
  rng.seed_random(1234);
  EncoderTables t;
  build_encoder_tables(rng, t);
  std::string printable;
  for (int c = 32; c <= 126; ++c) printable += static_cast<char>(c);
  std::string line = printable + "\r\n";
  std::string encoded = plain_tanglenote(t, false, line);
  ASSERT_EQ(encoded.size(), 95u + 2);
  // Holds whichever table a place uses, as neither maps a character to itself.
  for (size_t i = 0; i < 95; ++i) EXPECT_NE(encoded[i], printable[i]);
  EXPECT_EQ(plain_tanglenote(t, true, encoded), line);

  // A tab takes no place: A takes the even table, B the odd one, the tab vanishes.
  std::string with_tab = plain_tanglenote(t, false, "A\tB\r\n");
  EXPECT_EQ(with_tab, plain_tanglenote(t, false, "AB\r\n"));
  EXPECT_EQ(plain_tanglenote(t, true, with_tab), "AB\r\n");
}

TEST(LetterMap, EverySeedGivesADerangementInFewAttempts) {
  int max_attempts = 0, second_attempts = 0;
  for (int seed = -32768; seed <= 32767; ++seed) {
    RandomGenerator rng;
    rng.seed_random(static_cast<int16_t>(seed));
    LetterMap map{};
    int attempts = build_letter_map(rng, map);
    max_attempts = std::max(max_attempts, attempts);
    if (attempts > 1) ++second_attempts;
    expect_derangement(map, "letter_map", seed);
  }
  EXPECT_LE(max_attempts, 4);
  // About one build in thirty needs a second attempt.
  double rate = second_attempts / 65536.0;
  // Of 65536 seeds, 1457 to 3276 may need another attempt.
  EXPECT_GT(rate, 1.0 / 45);
  EXPECT_LT(rate, 1.0 / 20);
}

TEST(LetterMap, SeedWhoseFirstDrawIsBelowOne) {
  // The probe is a generator of its own, so its draw does not advance the one that builds the map.
  RandomGenerator probe;
  probe.seed_random(10729);
  EXPECT_LT(probe.random_between(25), 1);  // the one seed that meets this
  RandomGenerator rng;
  rng.seed_random(10729);
  LetterMap map{};
  build_letter_map(rng, map);
  expect_derangement(map, "letter_map", 10729);
}

TEST(LetterMap, TranslationUpperCasesAndKeepsOtherBytes) {
  RandomGenerator rng;
  rng.seed_random(1234);
  LetterMap map{};
  build_letter_map(rng, map);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string out;
  translate_letters(map, all, out);
  ASSERT_EQ(out.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    // Through unsigned char, bytes 128 to 255 compare equal to b even where plain char is signed.
    unsigned char o = static_cast<unsigned char>(out[static_cast<size_t>(b)]);
    bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (!letter) {
      EXPECT_EQ(o, b);
      continue;
    }
    int capital = b >= 'a' ? b - 32 : b;
    // Letters count from 1: 'a' (97) becomes 65, slot 1, and an entry of 3 there gives 67, 'C'.
    EXPECT_EQ(o, map[static_cast<size_t>(capital - 64)] + 64);
    EXPECT_NE(o, capital);
  }
}

}  // namespace
