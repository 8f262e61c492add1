// The library's lock: recursive, and an unlock by a thread that does not hold it
// is ignored, so a mismatched unlock never releases another thread's hold.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/lock.h"

class VQMutex {
 public:
  VQMutex() = default;
  VQMutex(const VQMutex&) = delete;
  VQMutex& operator=(const VQMutex&) = delete;

  void Lock();
  void Unlock();

  // For tests and assertions: whether the calling thread holds the mutex.
  bool HeldByCurrentThread() const;

 private:
  platform::SystemLock lock_;
  int count_ = 0;  // written only by the owner while it holds the lock
  std::atomic<uint32_t> owner_{0};
};

// Holds a VQMutex for a scope; a null mutex makes it do nothing.
class VQAutoLock {
 public:
  explicit VQAutoLock(VQMutex* m) : m_(m) {
    if (m_) m_->Lock();
  }
  ~VQAutoLock() {
    if (m_) m_->Unlock();
  }
  VQAutoLock(const VQAutoLock&) = delete;
  VQAutoLock& operator=(const VQAutoLock&) = delete;

 private:
  VQMutex* m_;
};
