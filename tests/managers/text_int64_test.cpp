/*
 * Checks the conversions between text and int64_t against tables of pairs, including both ends of
 * the range and one step beyond them. Reading skips leading blanks, takes one sign and stops at
 * the first character that is no digit; writing must give text that reads back to the same value.
 */
#include "managers/text_int64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct Case {
  const char* text;
  int64_t value;
};

TEST(TextToInt64, ReadsAsAtoiDoesAndClampsToInt64) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const Case cases[] = {
      {"0", 0},
      {"  \t+42x", 42},
      {"-17", -17},
      {"2147483648", 2147483648},
      {"-2147483649", -2147483649},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin},
      {"-99999999999999999999999", kMin},
      {"abc", 0},
      {"- 5", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt64(c.text), c.value) << '"' << c.text << '"';
  // The cast gives the null pointer the type of a text; it reads as 0, like a text without digits.
  EXPECT_EQ(TextToInt64(static_cast<const char*>(nullptr)), 0);
}

TEST(Int64ToText, WritesSignedDecimalThatReadsBack) {
  const Case cases[] = {
      {"0", 0},
      {"-17", -17},
      {"2147483648", 2147483648},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Int64ToText(c.value), c.text);
    EXPECT_EQ(TextToInt64(Int64ToText(c.value)), c.value);
  }
}

}  // namespace
