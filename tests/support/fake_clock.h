// A fake monotonic clock for tests of the second-based rules: while one exists, every
// clock of the library reads it, and only Advance moves it.
#pragma once

#include <cstdint>

class FakeClock {
 public:
  // Starts at `seconds` whole seconds (plus nothing).
  explicit FakeClock(int64_t seconds = 1000);
  ~FakeClock();  // the system clock is back
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void Advance(int64_t seconds);
  void AdvanceMs(int64_t ms);
  void SetSeconds(int64_t seconds);
  int64_t Seconds() const;
};
