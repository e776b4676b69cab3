/*
 * Runs two number parsers over tables of texts: the first reads a number at the start of a line
 * and ignores what follows it, the second refuses a text that holds more than one number and the
 * blanks around it. Both wrap the value into a signed 16 bits.
 */
#include "core/base/number.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(NumberEntry, RulesOfTheKeyLine) {
  struct Case {
    const char* text;
    bool stored;
    int16_t value;
  };
  // Blanks may stand between the sign and its digits here, and wrapping works from both ends:
  // 66770 - 65536 = 1234, -32769 + 65536 = 32767.
  const Case cases[] = {
      {"1234", true, 1234},   {"  \t 42 apples", true, 42},
      {"-7", true, -7},       {"- \t 7", true, -7},
      {"32767", true, 32767}, {"32768", true, -32768},
      {"65535", true, -1},    {"65536", true, 0},
      {"66770", true, 1234},  {"-32769", true, 32767},
      {"+5", false, 99},      {"", false, 99},
      {"abc", false, 99},     {"-", false, 99},
      {"--5", false, 99},     {"12-3", true, 12},
  };
  for (const Case& c : cases) {
    // A refused text must leave the caller's value alone, so 99 has to survive.
    int16_t value = 99;
    EXPECT_EQ(parse_number(c.text, value), c.stored) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberEntry, ManyDigitsWrapModulo65536) {
  std::string digits(5000, '9');
  int16_t value = 0;
  ASSERT_TRUE(parse_number(digits, value));
  // 10^5000 - 1 mod 65536: 10^k is divisible by 2^16 once k >= 16, so this is -1.
  EXPECT_EQ(value, -1);
}

// A key typed at a terminal: a number and nothing else, blanks around it.
TEST(NumberEntry, TypedKeyIsAWholeNumber) {
  struct Case {
    const char* text;
    bool taken;
    int16_t value;
  };
  // The O in "12O4" is a letter, so the text is refused whole rather than read as 12.
  const Case cases[] = {
      {"1234", true, 1234},  {" \t-17  ", true, -17}, {"66770", true, 1234},    {"0", true, 0},
      {"secret", false, 99}, {"12O4", false, 99},     {"", false, 99},          {"   ", false, 99},
      {"-", false, 99},      {"- 7", false, 99},      {"+5", false, 99},        {"12 34", false, 99},
      {"12.5", false, 99},   {"1e3", false, 99},      {"42 apples", false, 99},
  };
  for (const Case& c : cases) {
    int16_t value = 99;
    EXPECT_EQ(parse_typed_number(c.text, value), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}
