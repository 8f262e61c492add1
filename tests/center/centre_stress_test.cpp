// Eight host threads call the status, settings and stop functions without pause while
// centres stop by themselves (a failed connect, a frame over the bound, heartbeats
// unanswered) and their run threads delete them. No call may touch a freed centre: the
// sanitizer trees run this too.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "center/centre_test_util.h"
#include "managercenter.h"
#include "peer/test_peer.h"
#include "support/fake_clock.h"

namespace {

using centretest::CentreOf;
using centretest::WaitFor;
using centretest::WaitUntilGone;

constexpr int kHostThreads = 8;
constexpr int kRounds = 12;

std::atomic<int> g_runEndedCalls{0};

void VQ_CALLBACK CountRunEnded() { ++g_runEndedCalls; }

// When the host threads begin to stop the centres, if at all.
enum class HostStops {
  kNone,
  // From before runSystem on: the centres end by those stops alone (only the one whose
  // connect fails can stop itself first).
  kFromTheStart,
  // From the moment the centres are made to stop by themselves, once they are online.
  kWithOwnStops,
};

// One host thread's calls on every handle of the round, until told to end. Once
// `stopsOn` is set, it also asks the centres to stop now and then.
void Hammer(const std::vector<VQCenterHandle>& handles, const std::atomic<bool>& stop,
            const std::atomic<bool>& stopsOn, int seed) {
  char host[256];
  int port = 0;
  char user[20];
  char password[33];
  VQUser record;
  for (int n = 0; !stop; ++n) {
    for (VQCenterHandle h : handles) {
      getSystemStauts(h);
      IsLive(h);
      getLoginCode(h);
      getServerIpAndPort(h, host, &port);
      setServerUserAndPassWord(h, (n + seed) % 2 ? "admin" : "operator", "123456");
      getServerUserAndPasswd(h, user, password);
      setIsTalkbackAndTalkbackID(h, false, n);
      getCurrentUser(h, &record);
      if (stopsOn && (n + seed) % 29 == 0) {
        (n % 2 ? stopRunSystem : uninitNetSystem)(h);
      }
    }
  }
}

// One round: three centres that each end in their own way, hammered meanwhile.
void RunRound(FakeClock& clock, HostStops hostStops) {
  qwlpeer::TestPeer framePeer;
  qwlpeer::TestPeer silentPeer;
  silentPeer.SetOnlineMode(qwlpeer::OnlineMode::kIgnore);

  VQCenterHandle connectFails = initNetSystem();
  setServerIpAndPort(connectFails, "127.0.0.1", centretest::ClosedPort());
  VQCenterHandle badFrame = centretest::NewCentreFor(framePeer);
  VQCenterHandle silent = centretest::NewCentreFor(silentPeer);
  const std::vector<VQCenterHandle> handles = {connectFails, badFrame, silent};
  for (VQCenterHandle h : handles) {
    ASSERT_NE(h, nullptr);
    CentreOf(h)->SetRunEndedCallback(&CountRunEnded);
  }

  std::atomic<bool> stop{false};
  std::atomic<bool> stopsOn{hostStops == HostStops::kFromTheStart};
  std::vector<std::thread> hosts;
  for (int i = 0; i < kHostThreads; ++i) {
    hosts.emplace_back(Hammer, std::cref(handles), std::cref(stop), std::cref(stopsOn), i * 7);
  }
  for (VQCenterHandle h : handles) runSystem(h);

  if (hostStops == HostStops::kFromTheStart) {
    // The clock stands still and the peers send nothing: only the host's stops (and the
    // failed connect) can end the centres.
    bool gone = true;
    for (VQCenterHandle h : handles) gone = WaitUntilGone(h) && gone;
    stop = true;
    for (std::thread& t : hosts) t.join();
    EXPECT_TRUE(gone) << "the host's stops did not end every centre";
    EXPECT_LE(g_runEndedCalls, 1) << "a centre the host stopped called its run-ended callback";
    // Whatever the stops left, the centres' own stops end.
    clock.Advance(361);
    for (VQCenterHandle h : handles) ASSERT_TRUE(WaitUntilGone(h));
    return;
  }

  // Both connect and log in at once; a second later their first heartbeats are due.
  const bool connected = framePeer.WaitForConnections(1, 5000) && silentPeer.WaitForConnections(1, 5000);
  clock.Advance(1);
  const bool online =
      WaitFor([&] { return getSystemStauts(badFrame) == 2 && getSystemStauts(silent) == 2; }, 5000);
  EXPECT_TRUE(connected && online);
  stopsOn = hostStops == HostStops::kWithOwnStops;
  framePeer.SendFrameHeader(0, (16u << 20) + 1, "abc");
  clock.Advance(361);  // no heartbeat reply for more than 360 s

  bool gone = true;
  for (VQCenterHandle h : handles) gone = WaitUntilGone(h) && gone;
  stop = true;
  for (std::thread& t : hosts) t.join();
  ASSERT_TRUE(gone);
}

TEST(CentreStressThreads, HostCallsWhileCentresStopByThemselves) {
  FakeClock clock;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    g_runEndedCalls = 0;
    RunRound(clock, HostStops::kNone);
    EXPECT_EQ(g_runEndedCalls, 3);  // one for each centre
  }
}

TEST(CentreStressThreads, HostStopsRaceStopsOfTheCentre) {
  FakeClock clock;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    g_runEndedCalls = 0;
    RunRound(clock, round % 2 ? HostStops::kWithOwnStops : HostStops::kFromTheStart);
    EXPECT_LE(g_runEndedCalls, 3);
  }
}

}  // namespace
