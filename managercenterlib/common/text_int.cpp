#include "common/text_int.h"

#include <cstdint>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Nine digits stay below 10^9, inside the int32 range, so they need no clamping.
constexpr int kUnclampedDigits = 9;

// The value of a number that starts at `text` with a digit and ends within
// kUnclampedDigits digits, before `end`; false when it is longer (or has a sign or a
// blank), and the full reading takes it. Most received numbers are short: this path
// skips the measuring of the text and the clamping.
bool ReadShortNumber(const char* text, const char* end, int& value) {
  int v = 0;
  int i = 0;
  for (; i < kUnclampedDigits && text + i != end && IsDigit(text[i]); ++i) v = v * 10 + (text[i] - '0');
  if (i == 0 || (i == kUnclampedDigits && text + i != end && IsDigit(text[i]))) return false;
  value = v;
  return true;
}

}  // namespace

int TextToInt(std::string_view text) {
  int value;
  if (ReadShortNumber(text.data(), text.data() + text.size(), value)) return value;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kLimit = -static_cast<int64_t>(INT32_MIN);  // 2^31, the largest magnitude
  int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit + 1;  // saturated: further digits change nothing
  }
  if (negative) return magnitude >= kLimit ? INT32_MIN : static_cast<int>(-magnitude);
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<int>(magnitude);
}

int TextToInt(const char* text) {
  if (!text) return 0;
  int value;
  // A NUL is no digit: the short reading stops at the end without measuring the text.
  if (ReadShortNumber(text, nullptr, value)) return value;
  return TextToInt(std::string_view(text));
}
