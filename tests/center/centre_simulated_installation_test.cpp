// The simulated installation of the demo server through the exports, as hosts use it: a
// change that one host makes comes back to every connected host as a push, and the next
// list shows it; a login with another password is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "peer/fixture_installation.h"
#include "peer/simulated_installation.h"

namespace {

using centretest::WaitFor;
using qwlpeer::FixtureInstallation;
using qwlpeer::SimulatedInstallation;

// What the callbacks of host N saw, in order.
struct HostLog {
  std::mutex mutex;
  std::vector<std::string> events;
};
HostLog g_hosts[2];

void Note(int host, const std::string& event) {
  std::lock_guard<std::mutex> hold(g_hosts[host].mutex);
  g_hosts[host].events.push_back(event);
}

bool Saw(int host, const std::string& event) {
  return WaitFor([&] {
    std::lock_guard<std::mutex> hold(g_hosts[host].mutex);
    const auto& events = g_hosts[host].events;
    return std::find(events.begin(), events.end(), event) != events.end();
  });
}

template <int N>
void VQ_CALLBACK TerminalPushed(const VQTerminal* t) {
  Note(N, "set terminal " + std::to_string(t->head.id) + " volume " + std::to_string(t->volume));
}
template <int N>
void VQ_CALLBACK TerminalList(const VQTerminal* terminals, int count) {
  for (int i = 0; i < count; ++i) {
    Note(N, "listed terminal " + std::to_string(terminals[i].head.id) + " volume " + std::to_string(terminals[i].volume));
  }
}
template <int N>
void VQ_CALLBACK RegionPushed(const VQRegion* r) {
  Note(N, "set region " + std::to_string(r->id) + " " + r->name + " of " + std::to_string(r->count));
}
template <int N>
void VQ_CALLBACK RegionDeleted(int id) {
  Note(N, "deleted region " + std::to_string(id));
}

// The result of a request, made again while the centre refuses it as busy (2, nothing
// sent) because its heartbeat waits for its reply.
int Request(const std::function<int()>& call) {
  int result = 2;
  WaitFor([&] { return (result = call()) != 2; });
  return result;
}

// A centre of the C interface, run against the peer; stopped and gone at the end.
struct RunningCentre {
  RunningCentre(const qwlpeer::TestPeer& peer, const char* password) : h(centretest::NewCentreFor(peer, "admin", password)) {}
  ~RunningCentre() {
    stopRunSystem(h);
    centretest::WaitUntilGone(h);
  }
  VQCenterHandle h;
};

template <int N>
void Register(VQCenterHandle h) {
  ASSERT_EQ(setCallbackHandle(h, VQ_CB_TERMINAL_PUSHED, reinterpret_cast<void*>(&TerminalPushed<N>)), 0);
  ASSERT_EQ(setCallbackHandle(h, VQ_CB_TERMINAL_LIST, reinterpret_cast<void*>(&TerminalList<N>)), 0);
  ASSERT_EQ(setCallbackHandle(h, VQ_CB_REGION_PUSHED, reinterpret_cast<void*>(&RegionPushed<N>)), 0);
  ASSERT_EQ(setCallbackHandle(h, VQ_CB_REGION_DELETED, reinterpret_cast<void*>(&RegionDeleted<N>)), 0);
  ASSERT_EQ(runSystem(h), 0);
  ASSERT_TRUE(WaitFor([h] { return getSystemStauts(h) == 2; }));
}

class CentreSimulatedInstallationThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Listening());
    installation_.Serve(peer_);
    for (HostLog& host : g_hosts) {
      std::lock_guard<std::mutex> hold(host.mutex);
      host.events.clear();
    }
  }

  SimulatedInstallation installation_{SimulatedInstallation::Contents::kFixture, "admin", "123456"};
  qwlpeer::TestPeer peer_;  // after the installation: its threads are gone before it is
};

}  // namespace

TEST_F(CentreSimulatedInstallationThreads, AChangeOfOneHostReachesEveryHostAndTheNextList) {
  RunningCentre changer(peer_, "123456");
  RunningCentre watcher(peer_, "123456");
  Register<0>(changer.h);
  Register<1>(watcher.h);
  if (HasFatalFailure()) return;

  VQTerminal terminal{};
  terminal.head.id = 7;
  terminal.volume = 80;
  ASSERT_EQ(Request([&] { return updateData(changer.h, VQ_DATA_TERMINAL_VOLUME, &terminal); }), 0);
  EXPECT_TRUE(Saw(1, "set terminal 7 volume 80"));
  EXPECT_TRUE(Saw(0, "set terminal 7 volume 80"));

  VQRegion region{};
  std::snprintf(region.name, sizeof region.name, "Yard");
  int32_t ids[] = {7, 8};
  region.ids = ids;
  region.count = 2;
  ASSERT_EQ(Request([&] { return addData(changer.h, VQ_DATA_REGION, &region); }), 0);
  EXPECT_EQ(region.id, FixtureInstallation::kRegions + 1);
  EXPECT_TRUE(Saw(1, "set region 7 Yard of 2"));

  ASSERT_EQ(Request([&] { return delData(changer.h, VQ_DATA_REGION, region.id); }), 0);
  EXPECT_TRUE(Saw(1, "deleted region 7"));

  ASSERT_EQ(Request([&] { return getDataList(watcher.h, VQ_DATA_TERMINAL); }), 0);
  EXPECT_TRUE(Saw(1, "listed terminal 7 volume 80"));
  EXPECT_TRUE(Saw(1, "listed terminal 8 volume 38"));
}

// The refused login leaves the centre offline: it never gets to its heartbeats.
TEST_F(CentreSimulatedInstallationThreads, ALoginWithAnotherPasswordIsRefused) {
  RunningCentre refused(peer_, "654321");
  ASSERT_EQ(runSystem(refused.h), 0);
  ASSERT_TRUE(WaitFor([&] { return getLoginCode(refused.h) == 6; }));
  EXPECT_NE(getSystemStauts(refused.h), 2);
  EXPECT_TRUE(peer_.Messages("ONLINE").empty());
}
