// 64-bit integers read from received text (sizes, free space and times of the server),
// and written into request text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads an integer with TextToInt's rules (leading blanks, an optional sign, decimal
// digits up to the first other character, 0 without digits), clamped to the int64 range.
// A null text gives 0.
int64_t TextToInt64(std::string_view text);
int64_t TextToInt64(const char* text);

// `value` in signed decimal: at most 20 characters (INT64_MIN), within the 31 that the
// server's fields for such a number hold.
std::string Int64ToText(int64_t value);
