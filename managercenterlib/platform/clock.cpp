#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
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

struct Subscribers {
  std::mutex mutex;
  unsigned long nextId = 1;
  std::map<unsigned long, std::function<void()>> wakes;
};

// Never destroyed: subscribers may leave during the process's exit.
Subscribers& ClockSubscribers() {
  static Subscribers* subscribers = new Subscribers;
  return *subscribers;
}

}  // namespace

int64_t MonotonicUs() { return g_source.load(std::memory_order_acquire)(); }

uint64_t MonotonicMs() { return static_cast<uint64_t>(MonotonicUs() / 1000); }

int64_t MonotonicSeconds() { return MonotonicUs() / 1000000; }

int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

void SetClockSourceForTest(ClockSource source) {
  g_source.store(source ? source : &SystemMonotonicUs, std::memory_order_release);
}

void SleepMs(unsigned ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

ClockMoveSubscription::ClockMoveSubscription(std::function<void()> wake) {
  Subscribers& subscribers = ClockSubscribers();
  std::lock_guard<std::mutex> hold(subscribers.mutex);
  id_ = subscribers.nextId++;
  subscribers.wakes.emplace(id_, std::move(wake));
}

ClockMoveSubscription::~ClockMoveSubscription() {
  Subscribers& subscribers = ClockSubscribers();
  std::lock_guard<std::mutex> hold(subscribers.mutex);
  subscribers.wakes.erase(id_);
}

void NotifyClockMovedForTest() {
  Subscribers& subscribers = ClockSubscribers();
  std::lock_guard<std::mutex> hold(subscribers.mutex);
  for (auto& entry : subscribers.wakes) entry.second();
}

int MsUntilSecond(int64_t second, int cap) {
  const int64_t left = second * 1000 - MonotonicUs() / 1000;
  return static_cast<int>(std::clamp<int64_t>(left, 0, cap));
}

}  // namespace platform
