// The CSeq numbers of one connection's requests, drawn under a lock of their own by any
// thread: 1, 2, ... up to INT32_MAX, then 1 again, so a number is always positive.
#pragma once

#include <cstdint>
#include <mutex>

class VQCSeqCounter {
 public:
  explicit VQCSeqCounter(int first = 1) : next_(first) {}
  VQCSeqCounter(const VQCSeqCounter&) = delete;
  VQCSeqCounter& operator=(const VQCSeqCounter&) = delete;

  int Next() {
    std::lock_guard<std::mutex> hold(mutex_);
    const int cseq = next_;
    next_ = next_ == INT32_MAX ? 1 : next_ + 1;
    return cseq;
  }

 private:
  std::mutex mutex_;
  int next_;
};
