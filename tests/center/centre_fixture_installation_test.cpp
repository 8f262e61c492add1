// The installation that scripts/demo serves reaches a host whole through the exports.
#include <gtest/gtest.h>

#include <atomic>

#include "center/request_road.h"
#include "peer/fixture_installation.h"

namespace {

using qwlpeer::FixtureInstallation;

std::atomic<int> g_terminals{-1};
std::atomic<int> g_regions{-1};
std::atomic<int> g_users{-1};
void VQ_CALLBACK Terminals(const VQTerminal*, int count) { g_terminals = count; }
void VQ_CALLBACK Regions(const VQRegion*, int count) { g_regions = count; }
void VQ_CALLBACK Users(const VQUser*, int count) { g_users = count; }

using CentreFixtureInstallationThreads = centretest::RequestRoadTest;

TEST_F(CentreFixtureInstallationThreads, ItsListsArriveWithEveryRecord) {
  road_.AnswerAll(&FixtureInstallation::Answer);
  ASSERT_EQ(setCallbackHandle(road_.Handle(), VQ_CB_TERMINAL_LIST, reinterpret_cast<void*>(&Terminals)), 0);
  ASSERT_EQ(setCallbackHandle(road_.Handle(), VQ_CB_REGION_LIST, reinterpret_cast<void*>(&Regions)), 0);
  ASSERT_EQ(setCallbackHandle(road_.Handle(), VQ_CB_USER_LIST, reinterpret_cast<void*>(&Users)), 0);
  const struct {
    int type;
    std::atomic<int>& count;
    int expected;
  } lists[] = {{VQ_DATA_TERMINAL, g_terminals, FixtureInstallation::kTerminals},
               {VQ_DATA_REGION, g_regions, FixtureInstallation::kRegions},
               {VQ_DATA_USER, g_users, FixtureInstallation::kUsers}};
  for (const auto& list : lists) {
    // Refused as busy (nothing sent) while the centre's first heartbeat waits for its reply.
    int result = kSendBusy;
    centretest::WaitFor([&] { return (result = getDataList(road_.Handle(), list.type)) != kSendBusy; });
    ASSERT_EQ(result, kSendOk);
    ASSERT_TRUE(centretest::WaitFor([&] { return list.count >= 0; })) << list.type;
    EXPECT_EQ(list.count, list.expected) << list.type;
  }
}

}  // namespace
