// A key applied to a cryptogram's text (its reading, with each line end as
// it stood, is tested with the line reader's fast paths).
#include "core/solver/cipher_text.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(CipherText, AKeyReplacesEveryLetterOfEitherCaseAndNothingElse) {
  std::array<char, 26> key;
  for (size_t i = 0; i < 26; ++i) key[i] = static_cast<char>('Z' - i);
  EXPECT_EQ(decipher("Abz, yes!\r\n[`{@", key), "ZYA, BVH!\r\n[`{@");
}

}  // namespace
