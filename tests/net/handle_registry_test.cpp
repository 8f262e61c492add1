// The registry of live connections: each connection is known by a handle of its own,
// never by its address, and no handle names a second connection in the process, even
// one at the address of a connection that was removed. The connections here are
// addresses of plain ints: the registry never follows what it registers.
#include "net/handle_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

VQNetManage* FakeConnection(int* slot) { return reinterpret_cast<VQNetManage*>(slot); }

bool IsOdd(const void* handle) { return (reinterpret_cast<uintptr_t>(handle) & 1u) != 0; }

TEST(VQHandleRegistry, AConnectionIsKnownByItsHandleAndNotByItsAddress) {
  VQHandleRegistry* r = VQHandleRegistry::GetInstance();
  EXPECT_EQ(r, VQHandleRegistry::GetInstance());
  int a = 0, b = 0;
  VQNetManage* pa = FakeConnection(&a);
  VQNetManage* pb = FakeConnection(&b);
  EXPECT_FALSE(r->Contains(nullptr));
  EXPECT_EQ(r->HandleOf(pa), nullptr);

  r->Add(pa);
  void* h = r->HandleOf(pa);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, static_cast<void*>(pa));
  EXPECT_TRUE(IsOdd(h)) << "an aligned address could equal it";
  EXPECT_TRUE(r->Contains(h));
  EXPECT_FALSE(r->Contains(pa));
  EXPECT_EQ(r->ConnectionOf(h), pa);
  EXPECT_EQ(r->ConnectionOf(pa), nullptr);
  EXPECT_EQ(r->Acquire(pa), nullptr);
  ASSERT_EQ(r->Acquire(h), pa);
  r->Release(pa);

  r->Add(pa);  // registered already: it keeps its handle
  EXPECT_EQ(r->HandleOf(pa), h);
  r->Remove(pb);  // not registered: nothing changes
  EXPECT_TRUE(r->Contains(h));

  r->Remove(pa);
  EXPECT_FALSE(r->Contains(h));
  EXPECT_FALSE(r->IsRegistered(h));
  EXPECT_EQ(r->Acquire(h), nullptr);
  EXPECT_EQ(r->HandleOf(pa), nullptr);
}

// As the allocator may do with centres made one after another.
TEST(VQHandleRegistry, AConnectionAtTheAddressOfARemovedOneGetsAHandleNeverGivenBefore) {
  VQHandleRegistry* r = VQHandleRegistry::GetInstance();
  int slot = 0;
  VQNetManage* p = FakeConnection(&slot);
  std::vector<void*> removed;
  for (int i = 0; i < 256; ++i) {
    r->Add(p);
    void* h = r->HandleOf(p);
    for (void* old : removed) {
      ASSERT_NE(old, h);
      ASSERT_FALSE(r->Contains(old));
      ASSERT_EQ(r->Acquire(old), nullptr);
    }
    r->Remove(p);
    removed.push_back(h);
  }
}

TEST(VQHandleRegistryThreads, ConcurrentAddsGiveEveryConnectionAHandleOfItsOwn) {
  VQHandleRegistry* r = VQHandleRegistry::GetInstance();
  constexpr int kThreads = 8;
  constexpr int kRounds = 500;
  int slots[kThreads];
  std::vector<void*> handles[kThreads];
  std::thread workers[kThreads];
  for (int t = 0; t < kThreads; ++t)
    workers[t] = std::thread([&, t] {
      VQNetManage* p = FakeConnection(&slots[t]);
      for (int i = 0; i < kRounds; ++i) {
        r->Add(p);
        void* h = r->HandleOf(p);
        EXPECT_EQ(r->ConnectionOf(h), p);
        r->Remove(p);
        EXPECT_FALSE(r->Contains(h));
        handles[t].push_back(h);
      }
    });
  for (auto& w : workers) w.join();
  std::set<void*> distinct;
  for (const auto& drawn : handles) distinct.insert(drawn.begin(), drawn.end());
  EXPECT_EQ(distinct.size(), size_t{kThreads * kRounds});
  EXPECT_EQ(distinct.count(nullptr), 0u);
}

}  // namespace
