#include "net/vq_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/handle_registry.h"

namespace {

// Expects the calling thread to hold `m` once more: another thread's Lock waits until
// the caller's last Unlock, and gets the mutex after it.
void ExpectOthersWaitForOneUnlock(VQMutex& m) {
  std::atomic<bool> acquired{false};
  std::thread other([&] {
    m.Lock();
    acquired = true;
    m.Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired.load()) << "another thread got a mutex that is still held";
  m.Unlock();
  other.join();
  EXPECT_TRUE(acquired.load());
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

TEST(VQHandleRegistry, AddRemoveContains) {
  VQHandleRegistry* r = VQHandleRegistry::GetInstance();
  EXPECT_EQ(r, VQHandleRegistry::GetInstance());
  int a = 0, b = 0;
  auto* pa = reinterpret_cast<VQNetManage*>(&a);
  auto* pb = reinterpret_cast<VQNetManage*>(&b);
  EXPECT_FALSE(r->Contains(nullptr));
  EXPECT_FALSE(r->Contains(pa));
  r->Add(pa);
  r->Add(pa);
  EXPECT_TRUE(r->Contains(pa));
  EXPECT_FALSE(r->Contains(pb));
  r->Remove(pb);  // not registered: nothing changes
  EXPECT_TRUE(r->Contains(pa));
  r->Remove(pa);  // removes every entry equal to it
  EXPECT_FALSE(r->Contains(pa));
}

TEST(VQHandleRegistryThreads, ConcurrentAddRemoveKeepsEntries) {
  VQHandleRegistry* r = VQHandleRegistry::GetInstance();
  int slots[8];
  std::thread workers[8];
  for (int t = 0; t < 8; ++t)
    workers[t] = std::thread([&, t] {
      auto* p = reinterpret_cast<VQNetManage*>(&slots[t]);
      for (int i = 0; i < 500; ++i) {
        r->Add(p);
        EXPECT_TRUE(r->Contains(p));
        r->Remove(p);
      }
    });
  for (auto& w : workers) w.join();
  for (int& s : slots) EXPECT_FALSE(r->Contains(&s));
}
