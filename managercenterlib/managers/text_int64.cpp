#include "managers/text_int64.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

int64_t TextToInt64(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated unsigned, where 2^63 (the magnitude of INT64_MIN) still fits.
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Past kLimit it stays saturated: further digits change nothing.
    magnitude = magnitude > (kLimit - digit) / 10 ? kLimit + 1 : magnitude * 10 + digit;
  }
  if (negative) {
    return magnitude >= kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  }
  return magnitude >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
}

int64_t TextToInt64(const char* text) { return text ? TextToInt64(std::string_view(text)) : 0; }

std::string Int64ToText(int64_t value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%" PRId64, value);
  return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}
