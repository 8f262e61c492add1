#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <time.h>

namespace platform {
namespace {

int64_t SystemMonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::atomic<ClockSource> g_source{&SystemMonotonicUs};

}  // namespace

int64_t MonotonicUs() { return g_source.load(std::memory_order_acquire)(); }

uint64_t MonotonicMs() { return static_cast<uint64_t>(MonotonicUs() / 1000); }

int64_t MonotonicSeconds() { return MonotonicUs() / 1000000; }

int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void SetClockSourceForTest(ClockSource source) {
  g_source.store(source ? source : &SystemMonotonicUs, std::memory_order_release);
}

void SleepMs(unsigned ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace platform
