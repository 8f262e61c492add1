/*
 * Runs a table of texts through TextToInt as C strings and as views, then checks a null pointer
 * and views that stop before their digits do.
 */
#include "common/text_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

namespace {

TEST(TextToInt, AtoiPrefixRulesClampedToInt32) {
  const struct {
    const char* text;
    // Out of range gives the nearest limit, not a wrapped value: 3000000000 gives 2147483647,
    // where wrapping to 32 bits would give -1294967296.
    int value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"  \t\n\v\f\r-17x", -17},
      {"+8", 8},
      {"-", 0},
      {"+-3", 0},
      {"- 3", 0},
      {"abc", 0},
      {"", 0},
      {"12 34", 12},
      {"0x10", 0},
      {"007", 7},
      {"999999999", 999999999},
      {"123456789x", 123456789},
      {"1000000000", 1000000000},
      {"3000000000", 2147483647},
      {"0000000002147483648", 2147483647},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", 2147483647},
      {"-99999999999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(TextToInt(std::string_view(c.text)), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(TextToInt(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(TextToInt(std::string_view("123", 2)), 12) << "a view ends where it ends";
  // The tenth digit lies just behind the view; reading it would give 1234567891, which still fits,
  // so clamping could not hide the overrun.
  EXPECT_EQ(TextToInt(std::string_view("1234567891", 9)), 123456789);
  EXPECT_EQ(TextToInt(std::string_view("1234567891", 0)), 0);
}

}  // namespace
