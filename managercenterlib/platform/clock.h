// Clocks of the library. Every reading goes through one source, which tests may
// replace with a fake so that the 20 s, 60 s and 360 s rules run in no time.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Microseconds of a monotonic clock; only differences between readings matter.
using ClockSource = int64_t (*)();

int64_t MonotonicUs();
uint64_t MonotonicMs();
// Whole seconds of the monotonic clock, for the connection's timers.
int64_t MonotonicSeconds();

// Seconds since 1970-01-01 of the calendar clock (never faked).
int64_t CalendarSeconds();
// The seconds since 1970-01-01 of a local date and time (month 1 to 12), daylight saving
// decided by the system, as mktime computes them; -1 when they cannot be told.
int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second);

// Replaces the source of the monotonic clocks; null restores the system clock.
// For tests only: it is not part of the exported interface.
void SetClockSourceForTest(ClockSource source);

void SleepMs(unsigned ms);

// Every thread that waits for a deadline read on these clocks subscribes, so that a test
// that moves a fake clock wakes it to look at the clock again. `wake` must not block.
class ClockMoveSubscription {
 public:
  explicit ClockMoveSubscription(std::function<void()> wake);
  ~ClockMoveSubscription();
  ClockMoveSubscription(const ClockMoveSubscription&) = delete;
  ClockMoveSubscription& operator=(const ClockMoveSubscription&) = delete;

 private:
  unsigned long id_;
};

// Tests only: a fake clock moved; every subscriber's wake runs.
void NotifyClockMovedForTest();

// Milliseconds from now until the start of whole second `second` of the monotonic clock,
// at least 0 and at most `cap`.
int MsUntilSecond(int64_t second, int cap);

}  // namespace platform
