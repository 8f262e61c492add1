// Prints how many handle-checked entries the library's list holds.
#include <cstdio>

#include "center/checked_entry.h"

#define VQ_COUNT_ENTRY(method) +1
constexpr int kEntries = 0 VQ_CENTRE_ENTRIES(VQ_COUNT_ENTRY);
#undef VQ_COUNT_ENTRY

int main() {
  std::printf("%d\n", kEntries);
  return 0;
}
