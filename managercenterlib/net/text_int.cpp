#include "net/text_int.h"

#include <cstdint>

int TextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kLimit = -static_cast<int64_t>(INT32_MIN);  // 2^31, the largest magnitude
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit + 1;  // saturated: further digits change nothing
  }
  if (negative) return magnitude >= kLimit ? INT32_MIN : static_cast<int>(-magnitude);
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<int>(magnitude);
}

int TextToInt(const char* text) { return text ? TextToInt(std::string_view(text)) : 0; }
