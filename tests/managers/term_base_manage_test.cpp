#include "managers/term_base_manage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "managers/region_manage.h"

namespace {

TEST(TermBaseManage, BuildersAndRefusals) {
  EXPECT_EQ(VQTermBaseManage::BuildGetById(3, "Mic", 8), "GET QWL/1.0\r\nCSeq: 3\r\nData: Mic\r\nId: 8\r\n\r\n");
  EXPECT_EQ(VQTermBaseManage::BuildSetById(3, "Mic", 8, "<x />"),
            "SET QWL/1.0\r\nCSeq: 3\r\nData: Mic\r\nId: 8\r\nContextLength: 5\r\n\r\n<x />");
  // A request that needs a body is refused without one.
  EXPECT_EQ(VQTermBaseManage::BuildSetById(3, "Mic", 8, ""), "");
  EXPECT_EQ(VQTermBaseManage::BuildAddBody(3, "Mic", ""), "");
}

// Requests built on one manager by several host threads at once stay whole.
TEST(TermBaseManageConcurrent, EachThreadGetsItsOwnRequest) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 500;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      VQRegion region{};
      region.id = t;
      const std::string body = VQRegionManage::BuildRegionXml(&region);
      const std::string expected = "SET QWL/1.0\r\nCSeq: " + std::to_string(t) + "\r\nData: BroadcastRegions\r\nId: " +
                                   std::to_string(t) + "\r\nContextLength: " + std::to_string(body.size()) +
                                   "\r\n\r\n" + body;
      for (int i = 0; i < kRounds; ++i)
        if (VQRegionManage::BuildUpdateRequest(t, &region) != expected) ++wrong[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
