// Integers read from received text (header values, XML attributes).
#pragma once

#include <string_view>

// Reads an integer the way atoi does: leading blanks (space, \t \n \v \f \r), an optional
// sign, then decimal digits up to the first other character; 0 when there are no digits.
// Unlike atoi the result is always defined: values beyond the int32 range are clamped to
// it. A null text gives 0.
int TextToInt(std::string_view text);
int TextToInt(const char* text);
