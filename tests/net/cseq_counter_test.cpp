#include "net/cseq_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(CSeqCounter, CountsFromItsStartAndWrapsFromInt32MaxToOne) {
  const struct {
    int first;
    std::vector<int> drawn;
  } cases[] = {
      {1, {1, 2, 3}},
      {INT32_MAX - 1, {INT32_MAX - 1, INT32_MAX, 1, 2}},
      {INT32_MAX, {INT32_MAX, 1}},
  };
  for (const auto& c : cases) {
    VQCSeqCounter counter(c.first);
    std::vector<int> drawn;
    for (size_t i = 0; i < c.drawn.size(); ++i) drawn.push_back(counter.Next());
    EXPECT_EQ(drawn, c.drawn) << "from " << c.first;
  }
}

// Threads drawing at once, across the wrap, never get the same number twice.
TEST(CSeqCounterThreads, ConcurrentDrawsAreDistinctAcrossTheWrap) {
  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  VQCSeqCounter counter(INT32_MAX - kThreads * kEach / 2);
  std::vector<std::vector<int>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) drawn[t].push_back(counter.Next());
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<int> all;
  for (const auto& one : drawn) all.insert(one.begin(), one.end());
  EXPECT_EQ(all.size(), size_t{kThreads * kEach});
  EXPECT_EQ(*all.begin(), 1);  // past the wrap
  EXPECT_EQ(*all.rbegin(), INT32_MAX);
  EXPECT_EQ(all.count(0), 0u);
}

}  // namespace
