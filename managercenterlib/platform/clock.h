// Clocks of the library. Every reading goes through one source, which tests may
// replace with a fake so that the 20 s, 60 s and 360 s rules run in no time.
#pragma once

#include <cstdint>

namespace platform {

// Microseconds of a monotonic clock; only differences between readings matter.
using ClockSource = int64_t (*)();

int64_t MonotonicUs();
uint64_t MonotonicMs();
// Whole seconds of the monotonic clock, for the connection's timers.
int64_t MonotonicSeconds();

// Seconds since 1970-01-01 of the calendar clock (never faked).
int64_t CalendarSeconds();

// Replaces the source of the monotonic clocks; null restores the system clock.
// For tests only: it is not part of the exported interface.
void SetClockSourceForTest(ClockSource source);

void SleepMs(unsigned ms);

}  // namespace platform
