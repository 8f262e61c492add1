// A server that goes away while a centre is online: its close and a reset both end the
// connection at once. The clock stands still, so no heartbeat or wait limit can be what
// notices it.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "managercenter.h"
#include "peer/test_peer.h"
#include "support/fake_clock.h"

namespace {

using centretest::CentreOf;
using centretest::WaitFor;
using centretest::WaitUntilGone;
using qwlpeer::TestPeer;

// What the run-ended callback saw, for the one centre of a test.
struct RunEnded {
  std::atomic<int> calls{0};
  std::atomic<int> status{-100};
  std::atomic<VQStopReason> reason{VQStopReason::kNone};
};
RunEnded g_ended;
std::atomic<VQCenterHandle> g_endedHandle{nullptr};

void VQ_CALLBACK OnRunEnded() {
  VQCenterHandle h = g_endedHandle.load();
  g_ended.status = getSystemStauts(h);
  g_ended.reason = CentreOf(h)->GetStopReason();  // the centre is deleted only after this
  ++g_ended.calls;
}

struct GoneCase {
  const char* name;
  bool (TestPeer::*goAway)(size_t connection);
  VQStopReason reason;
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class ServerGoneThreads : public ::testing::TestWithParam<GoneCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Listening());
    g_ended.calls = 0;
    g_ended.status = -100;
    g_ended.reason = VQStopReason::kNone;
  }
  void TearDown() override {
    if (h_ && !WaitUntilGone(h_, 0)) {
      stopRunSystem(h_);
      EXPECT_TRUE(WaitUntilGone(h_));
    }
  }

  FakeClock clock_;
  TestPeer peer_;
  VQCenterHandle h_ = nullptr;
};

TEST_P(ServerGoneThreads, EndsTheCentreAndItsWaitsAtOnce) {
  std::atomic<bool> asked{false};
  peer_.SetRequestHandler([&](const qwlpeer::Received&) {
    asked = true;
    return std::vector<std::string>{};  // never answered
  });
  h_ = centretest::NewCentreFor(peer_);
  ASSERT_NE(h_, nullptr);
  g_endedHandle = h_;
  CentreOf(h_)->SetRunEndedCallback(&OnRunEnded);
  ASSERT_EQ(runSystem(h_), 0);
  ASSERT_TRUE(WaitFor([&] { return getSystemStauts(h_) == 2 && getLoginCode(h_) == 7; }));

  // A host thread waits for a reply that will not come.
  std::future<int> waited = std::async(std::launch::async, [h = h_] {
    char* name = nullptr;
    return getServerName(h, &name, 0);
  });
  ASSERT_TRUE(WaitFor([&] { return asked.load(); }));

  ASSERT_TRUE((peer_.*GetParam().goAway)(0));
  ASSERT_EQ(waited.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waited.get(), 4);
  ASSERT_TRUE(WaitUntilGone(h_));
  EXPECT_EQ(g_ended.calls, 1);
  EXPECT_EQ(g_ended.status, 5);
  EXPECT_EQ(g_ended.reason, GetParam().reason);
  EXPECT_EQ(getDataList(h_, 0), -1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ServerGoneThreads,
                         ::testing::Values(GoneCase{"Close", &TestPeer::Close, VQStopReason::kClosedByServer},
                                           GoneCase{"Reset", &TestPeer::Reset, VQStopReason::kSocketError}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
