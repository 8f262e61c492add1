// The checks of the fuzz harnesses: a broken promise of the library stops the run, and
// every byte the library hands out is read, so that a read past its end shows under
// AddressSanitizer.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

// Sums land here, so that no read is optimised away.
inline volatile unsigned g_sink = 0;

inline void Touch(const void* bytes, size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i];
  g_sink = g_sink + sum;
}

}  // namespace fuzz
