#include "audio/pacing_clock.h"

#include <algorithm>

#include "net/utilities.h"

int64_t VQPacingClock::DueMs(int64_t nowMs) {
  if (due_time_ms_ == 0) due_time_ms_ = nowMs;
  return due_time_ms_;
}

int64_t VQPacingClock::NextDelay(uint32_t durationUs) {
  carried_rest_us_ += durationUs % 1000;
  int64_t whole = durationUs / 1000;
  if (carried_rest_us_ >= 1000) {
    carried_rest_us_ -= 1000;
    whole += 1;
  }
  const int64_t now = GetElapsedUs();
  if (expected_time_us_ == 0) expected_time_us_ = now;
  const int64_t lagMs = now > expected_time_us_ ? (now - expected_time_us_) / 1000 : 0;
  expected_time_us_ += durationUs;
  return std::max<int64_t>(1, whole - lagMs);
}

void VQPacingClock::Reset() {
  expected_time_us_ = 0;
  due_time_ms_ = 0;
  carried_rest_us_ = 0;
}
