#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
std::atomic<int64_t> g_fakeUs{0};
int64_t FakeUs() { return g_fakeUs.load(); }
}  // namespace

TEST(Clock, FakeSourceDrivesEveryMonotonicReading) {
  g_fakeUs = 5'000'000;
  platform::SetClockSourceForTest(&FakeUs);
  const uint64_t ms0 = platform::MonotonicMs();
  const int64_t us0 = platform::MonotonicUs();
  g_fakeUs += 1'500'000;
  EXPECT_EQ(platform::MonotonicMs() - ms0, 1500u);
  EXPECT_EQ(platform::MonotonicUs() - us0, 1500 * 1000);
  EXPECT_EQ(platform::MonotonicSeconds(), 6);
  platform::SetClockSourceForTest(nullptr);
}

TEST(Clock, SystemClockMovesForward) {
  const int64_t a = platform::MonotonicUs();
  platform::SleepMs(20);
  const int64_t b = platform::MonotonicUs();
  EXPECT_GE(b - a, 19000);
}
