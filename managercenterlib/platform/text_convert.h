// Conversion of text between character sets, through the system's converter.
#pragma once

#include <cstddef>

namespace platform {

// Converts `inLen` bytes of `in` from the character set `from` to `to` into `out`, which
// holds `outLen` bytes, and terminates the result with a NUL. 0 on success; -1 when an
// argument is missing or negative, the system knows neither set, the text does not
// convert (an invalid or incomplete sequence, a character the target cannot hold) or
// the result and its NUL do not fit. After -1 a given `out` holds the empty text.
int ConvertText(const char* from, const char* to, const char* in, int inLen, char* out, int outLen);

}  // namespace platform
