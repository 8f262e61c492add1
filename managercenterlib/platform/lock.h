// The system lock behind VQMutex, and the identity of the calling thread.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// A small non-zero number that identifies the calling thread for its lifetime.
uint32_t CurrentThreadId();

// A plain (non-recursive) system lock.
class SystemLock {
 public:
  SystemLock();
  ~SystemLock();
  SystemLock(const SystemLock&) = delete;
  SystemLock& operator=(const SystemLock&) = delete;

  void Enter();
  void Leave();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
