#include "net/vq_mutex.h"

void VQMutex::Lock() {
  const uint32_t self = platform::CurrentThreadId();
  if (owner_.load(std::memory_order_relaxed) != self) {
    lock_.Enter();
    owner_.store(self, std::memory_order_relaxed);
  }
  ++count_;
}

void VQMutex::Unlock() {
  if (owner_.load(std::memory_order_relaxed) != platform::CurrentThreadId()) return;
  if (--count_ == 0) {
    owner_.store(0, std::memory_order_relaxed);
    lock_.Leave();
  }
}

bool VQMutex::HeldByCurrentThread() const {
  return owner_.load(std::memory_order_relaxed) == platform::CurrentThreadId();
}
