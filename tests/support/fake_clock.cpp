/*
 * Serves fake time from one process-wide count of microseconds, atomic because other threads may
 * read it while a test moves it.
 */
#include "support/fake_clock.h"

#include <atomic>

#include "platform/clock.h"

namespace {

std::atomic<int64_t> g_nowUs{0};

int64_t FakeNowUs() { return g_nowUs.load(); }

}  // namespace

FakeClock::FakeClock(int64_t seconds) {
  // The time is set before the source is installed, so no reader sees a value left by an earlier
  // FakeClock.
  SetSeconds(seconds);
  platform::SetClockSourceForTest(&FakeNowUs);
}

FakeClock::~FakeClock() { platform::SetClockSourceForTest(nullptr); }

void FakeClock::Advance(int64_t seconds) {
  g_nowUs += seconds * 1000000;
  platform::NotifyClockMovedForTest();
}

void FakeClock::AdvanceMs(int64_t ms) {
  g_nowUs += ms * 1000;
  platform::NotifyClockMovedForTest();
}

void FakeClock::SetSeconds(int64_t seconds) {
  g_nowUs = seconds * 1000000;
  platform::NotifyClockMovedForTest();
}

// Whole seconds, rounded down: 1,500 ms reads as 1.
int64_t FakeClock::Seconds() const { return g_nowUs.load() / 1000000; }
