#include "platform/lock.h"

#include <pthread.h>

#include <atomic>

namespace platform {

uint32_t CurrentThreadId() {
  static std::atomic<uint32_t> next{1};
  thread_local uint32_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

struct SystemLock::Impl {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

SystemLock::SystemLock() : impl_(std::make_unique<Impl>()) {}

SystemLock::~SystemLock() { pthread_mutex_destroy(&impl_->mutex); }

void SystemLock::Enter() { pthread_mutex_lock(&impl_->mutex); }

void SystemLock::Leave() { pthread_mutex_unlock(&impl_->mutex); }

}  // namespace platform
