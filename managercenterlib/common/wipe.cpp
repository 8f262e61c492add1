#include "common/wipe.h"

#include <cstring>

void WipeBytes(void* data, size_t len) {
  if (!data || len == 0) return;
#if defined(__GNUC__) || defined(__clang__)
  std::memset(data, 0, len);
  // The bytes count as read after the memset, so it is never dropped as a dead store.
  __asm__ __volatile__("" : : "r"(data) : "memory");
#else
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (len-- > 0) *p++ = 0;
#endif
}
