#include "net/vq_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>


namespace {

// A flag that one thread raises and another waits for, with a deadline.
class Flag {
 public:
  void Raise() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      raised_ = true;
    }
    raisedCv_.notify_all();
  }
  // True once raised; false when `timeout` passed first.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(mutex_);
    return raisedCv_.wait_for(hold, timeout, [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable raisedCv_;
  bool raised_ = false;
};

// Expects the calling thread to hold `m` once more: another thread's Lock waits until
// the caller's last Unlock, and gets the mutex after it.
//
// The other thread says when it runs and is about to lock; only then does the caller
// give it 200 ms to get the mutex wrongly, and let go after them. So its Lock comes
// while the caller holds the mutex however late the thread starts. When it does get
// the mutex, it notes whether the caller had let go by then.
void ExpectOthersWaitForOneUnlock(VQMutex& m) {
  Flag locking;
  Flag acquired;
  std::atomic<bool> released{false};
  std::atomic<bool> acquiredAfterRelease{false};
  std::thread other([&] {
    locking.Raise();
    m.Lock();
    acquiredAfterRelease = released.load();
    acquired.Raise();
    m.Unlock();
  });
  EXPECT_TRUE(locking.WaitFor(std::chrono::seconds(10))) << "the other thread never started";
  EXPECT_FALSE(acquired.WaitFor(std::chrono::milliseconds(200)))
      << "another thread got a mutex that is still held";
  released = true;
  m.Unlock();
  EXPECT_TRUE(acquired.WaitFor(std::chrono::seconds(10))) << "the last unlock did not let the other thread in";
  other.join();
  EXPECT_TRUE(acquiredAfterRelease.load()) << "the other thread got the mutex before the last unlock";
}

}  // namespace

TEST(VQMutexThreads, RecursiveHoldBlocksOthersUntilLastUnlock) {
  VQMutex m;
  m.Lock();
  m.Lock();
  m.Unlock();
  ExpectOthersWaitForOneUnlock(m);
}

TEST(VQMutexThreads, UnlockByNonOwnerIsIgnored) {
  VQMutex m;
  m.Lock();
  std::thread intruder([&] { m.Unlock(); });
  intruder.join();
  EXPECT_TRUE(m.HeldByCurrentThread());
  ExpectOthersWaitForOneUnlock(m);
}

TEST(VQAutoLock, NullMutexDoesNothingAndScopeReleases) {
  { VQAutoLock none(nullptr); }
  VQMutex m;
  {
    VQAutoLock hold(&m);
    EXPECT_TRUE(m.HeldByCurrentThread());
  }
  EXPECT_FALSE(m.HeldByCurrentThread());
}
