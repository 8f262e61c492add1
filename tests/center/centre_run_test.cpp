// A centre run through the C interface against the test peer: log-in, the stop by the
// host and the stops of its own, and the lifetime of the handle.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "managercenter.h"
#include "net/handle_registry.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/lock.h"
#include "platform/thread.h"
#include "support/fake_clock.h"
#include "support/full_listener.h"

namespace {

using centretest::CentreOf;
using centretest::InTableOrder;
using centretest::ManagerLog;
using centretest::NewCentreFor;
using centretest::RecordingTable;
using centretest::WaitFor;
using centretest::WaitUntilGone;
using qwlpeer::LoginMode;
using qwlpeer::OnlineMode;
using qwlpeer::TestPeer;

constexpr int64_t kStart = 1000;

// What the run-ended callback saw, for the one centre of a test.
struct RunEnded {
  std::atomic<int> calls{0};
  std::atomic<int> status{-100};    // getSystemStauts inside the callback
  std::atomic<uint32_t> thread{0};  // the thread it ran on
};
RunEnded g_runEnded;
VQCenterHandle g_runEndedHandle = nullptr;

void VQ_CALLBACK OnRunEnded() {
  g_runEnded.status = getSystemStauts(g_runEndedHandle);
  g_runEnded.thread = platform::CurrentThreadId();
  ++g_runEnded.calls;
}

// What the terminal-push callback saw.
std::atomic<int> g_pushedId{0};
std::atomic<int> g_endedBeforePush{-1};  // run-ended calls so far when the push came
void VQ_CALLBACK OnTerminalPushed(const VQTerminal* t) {
  g_endedBeforePush = g_runEnded.calls.load();
  g_pushedId = t->head.id;
}

class CentreRunThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Listening());
    g_runEnded.calls = 0;
    g_runEnded.status = -100;
    g_runEnded.thread = 0;
  }
  void TearDown() override {
    if (h_) {
      stopRunSystem(h_);
      EXPECT_TRUE(WaitUntilGone(h_));
    }
    platform::SetThreadStartFailureHookForTest(nullptr);
  }

  // A centre set for the peer, with the run-ended callback, not yet run.
  void Make() {
    h_ = NewCentreFor(peer_);
    ASSERT_NE(h_, nullptr);
    g_runEndedHandle = h_;
    // The host registers this callback by code once the data exports exist; the centre's
    // setter is what that registration calls.
    CentreOf(h_)->SetRunEndedCallback(&OnRunEnded);
  }

  // Runs the centre; the first LOGIN goes out once it is connected.
  void Run() {
    ASSERT_EQ(runSystem(h_), 0);
    ASSERT_TRUE(peer_.WaitForConnections(1, 5000));
  }

  void GoOnline() {
    Make();
    Run();
    ASSERT_TRUE(WaitFor([&] { return getSystemStauts(h_) == 2 && getLoginCode(h_) == 7; }));
  }

  // Waits for the centre to go; it is no longer the test's to stop.
  bool Gone() {
    const bool gone = WaitUntilGone(h_);
    if (gone) h_ = nullptr;
    return gone;
  }

  // The thread that deleted the centre, from the recording managers' log.
  static std::string DeletingThread() {
    const auto destroyed = ManagerLog().Matching("0 destroyed");
    if (destroyed.size() != 1) return "none";
    return destroyed[0].substr(destroyed[0].rfind(' ') + 1);
  }

  FakeClock clock_{kStart};
  TestPeer peer_;
  VQCenterHandle h_ = nullptr;
};

TEST_F(CentreRunThreads, LoginReachesOnline) {
  Make();
  EXPECT_EQ(getSystemStauts(h_), 0);
  Run();
  const auto login = peer_.WaitForMethod("LOGIN", 5000);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->message.raw, "LOGIN QWL/1.0\r\nCSeq: 1\r\nUser: admin\r\nPasswd: 123456\r\n\r\n");
  ASSERT_TRUE(WaitFor([&] { return getLoginCode(h_) == 7; }));
  EXPECT_EQ(getSystemStauts(h_), 2);
  EXPECT_FALSE(IsLive(h_));
}

TEST_F(CentreRunThreads, TalkbackLogin) {
  Make();
  ASSERT_EQ(setIsTalkbackAndTalkbackID(h_, true, 5), 0);
  Run();
  const auto login = peer_.WaitForMethod("LOGIN", 5000);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->message.raw,
            "LOGIN QWL/1.0\r\nCSeq: 1\r\nType: TALKBACKMGR\r\nId: 5\r\nUser: admin\r\nPasswd: 123456\r\n\r\n");
}

TEST_F(CentreRunThreads, AcceptedLoginRefreshesTheCurrentUser) {
  peer_.SetLoginMode(LoginMode::kAcceptWithBody,
                     qwlpeer::XmlBody("<Login><User id=\"42\" name=\"admin\" lv=\"7\" pw=\"123456\">"
                                      "<TermList><t i=\"3\" /></TermList></User></Login>"));
  GoOnline();
  VQUser user;
  ASSERT_EQ(getCurrentUser(h_, &user), 0);
  EXPECT_EQ(user.id, 42);
  EXPECT_EQ(user.lv, 7);
  EXPECT_STREQ(user.name, "admin");
}

TEST_F(CentreRunThreads, RefusedLoginStaysLoggingIn) {
  peer_.SetLoginMode(LoginMode::kRefuse);
  Make();
  Run();
  ASSERT_TRUE(WaitFor([&] { return getLoginCode(h_) == 6; }));
  EXPECT_EQ(getSystemStauts(h_), 1);
  clock_.Advance(21);  // the next LOGIN, with the same user
  ASSERT_TRUE(peer_.WaitForMethod("LOGIN", 5000, 1));
  EXPECT_EQ(peer_.Messages("LOGIN").size(), 2u);
  EXPECT_EQ(getSystemStauts(h_), 1);
  EXPECT_FALSE(IsLive(h_));
}

TEST_F(CentreRunThreads, StopByTheHost) {
  RecordingTable table;
  GoOnline();
  EXPECT_EQ(stopRunSystem(h_), 0);
  EXPECT_TRUE(IsLive(h_));  // at once, before the loop has ended
  const VQCenterHandle stopped = h_;
  ASSERT_TRUE(Gone());
  EXPECT_EQ(stopRunSystem(stopped), -1);
  EXPECT_TRUE(peer_.WaitForDisconnect(0, 2000));
  EXPECT_EQ(g_runEnded.calls, 0);
  // Deleted after the close (status 5), by the run thread, managers in table order.
  const auto destroyed = ManagerLog().Matching("");
  std::vector<std::string> expected;
  for (const std::string& e : destroyed) {
    if (e.find("destroyed") != std::string::npos) expected.push_back(e.substr(0, e.find(" thread")));
  }
  EXPECT_EQ(expected, InTableOrder("destroyed status 5"));
  EXPECT_NE(DeletingThread(), std::to_string(platform::CurrentThreadId()));
}

// A server that does not complete the connect: the host's stop, by either export, ends
// the centre within its usual bound instead of the system's connect timeout.
TEST_F(CentreRunThreads, AStopDuringAConnectEndsTheCentre) {
  const struct {
    const char* name;
    int (*stop)(VQCenterHandle);
  } stops[] = {{"stopRunSystem", &stopRunSystem}, {"uninitNetSystem", &uninitNetSystem}};
  for (const auto& way : stops) {
    SCOPED_TRACE(way.name);
    FullListener full;
    ASSERT_TRUE(full.HoldsAConnect()) << "a connect to a listener with a full queue must wait on this machine";
    Make();
    ASSERT_EQ(setServerIpAndPort(h_, "127.0.0.1", full.Port()), 0);
    ASSERT_EQ(runSystem(h_), 0);
    EXPECT_FALSE(WaitFor([&] { return IsLive(h_); }, 300));  // still connecting
    EXPECT_EQ(getSystemStauts(h_), 1);
    EXPECT_EQ(way.stop(h_), 0);
    ASSERT_TRUE(Gone());
    EXPECT_EQ(g_runEnded.calls, 0);
  }
}

// A push that arrives in the same read as a frame over the bound reaches the host before
// the centre ends by itself.
TEST_F(CentreRunThreads, APushInTheReadOfAFrameOverTheBoundReachesTheHost) {
  g_pushedId = 0;
  g_endedBeforePush = -1;
  GoOnline();
  ASSERT_EQ(setCallbackHandle(h_, VQ_CB_TERMINAL_PUSHED, reinterpret_cast<void*>(&OnTerminalPushed)), 0);
  qwlpeer::FrameCodec codec;
  const std::string push =
      qwlpeer::BuildPush("SET", {}, qwlpeer::XmlBody(R"(<TerminalList><Terminal id="51" /></TerminalList>)"));
  const std::string overTheBound("\x01\x02\x01\x00\x00\x01", 6);  // a payload of 16 MiB and one byte
  ASSERT_TRUE(peer_.SendRaw(0, codec.ServerFrame(push, 0x12, 0x34) + overTheBound));
  ASSERT_TRUE(Gone());
  EXPECT_EQ(g_pushedId, 51);
  EXPECT_EQ(g_endedBeforePush, 0);
  EXPECT_EQ(g_runEnded.calls, 1);
}

TEST_F(CentreRunThreads, StopBeforeRunEndsBeforeTheFirstTurn) {
  Make();
  ASSERT_EQ(stopRunSystem(h_), 0);
  EXPECT_EQ(getSystemStauts(h_), 0);  // not run: still there
  ASSERT_EQ(runSystem(h_), 0);
  ASSERT_TRUE(Gone());
  EXPECT_EQ(peer_.ConnectionCount(), 0u);
  EXPECT_EQ(g_runEnded.calls, 0);
}

TEST_F(CentreRunThreads, OneRunThreadPerCentre) {
  Make();
  ASSERT_EQ(runSystem(h_), 0);
  EXPECT_EQ(runSystem(h_), -1);
  ASSERT_TRUE(peer_.WaitForConnections(1, 5000));
  EXPECT_FALSE(peer_.WaitForConnections(2, 200));
}

TEST_F(CentreRunThreads, AThreadThatCannotStartLeavesTheCentreAsItWas) {
  Make();
  platform::SetThreadStartFailureHookForTest([] { return true; });
  EXPECT_EQ(runSystem(h_), -1);
  EXPECT_EQ(getSystemStauts(h_), 0);
  platform::SetThreadStartFailureHookForTest(nullptr);
  EXPECT_EQ(runSystem(h_), 0);
  EXPECT_TRUE(peer_.WaitForConnections(1, 5000));
}

TEST_F(CentreRunThreads, AfterDeletionTheHandleIsUnregistered) {
  GoOnline();
  ASSERT_EQ(stopRunSystem(h_), 0);
  const VQCenterHandle gone = h_;
  ASSERT_TRUE(Gone());
  char host[256];
  int port;
  VQUser user;
  EXPECT_EQ(getSystemStauts(gone), -1);
  EXPECT_EQ(getLoginCode(gone), -1);
  EXPECT_TRUE(IsLive(gone));
  EXPECT_EQ(runSystem(gone), -1);
  EXPECT_EQ(uninitNetSystem(gone), -1);
  EXPECT_EQ(setServerIpAndPort(gone, "127.0.0.1", 1), -1);
  EXPECT_EQ(getServerIpAndPort(gone, host, &port), -1);
  EXPECT_EQ(setServerUserAndPassWord(gone, "a", "b"), -1);
  EXPECT_EQ(getCurrentUser(gone, &user), -1);
}

// An export holds the centre for its call: the run thread that has ended the loop closes
// the handle at once but deletes the centre only after the call returned.
TEST_F(CentreRunThreads, ACallInsideTheCentreDefersItsDeletion) {
  RecordingTable table;
  GoOnline();
  VQHandleRegistry* registry = VQHandleRegistry::GetInstance();
  VQNetManage* held = registry->Acquire(h_);  // what every export does around its call
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(stopRunSystem(h_), 0);
  ASSERT_TRUE(WaitFor([&] { return getSystemStauts(h_) == -1; }));  // closed: no new call gets in
  EXPECT_FALSE(WaitFor([&] { return !registry->IsRegistered(h_); }, 300));
  EXPECT_EQ(held->GetStatus(), kStatusStopped);  // still there for the call
  EXPECT_TRUE(ManagerLog().Matching("0 destroyed").empty());
  registry->Release(held);
  ASSERT_TRUE(Gone());
  EXPECT_EQ(ManagerLog().Matching("25 destroyed").size(), 1u);
}

// Centres made and ended one after another, as a host that replaces a stopped centre does:
// the allocator may give a new centre the memory of one that ended, and the handle of the
// ended one must not reach it.
TEST(CentreHandleThreads, AnEndedCentresHandleIsNeverLiveAgain) {
  constexpr int kCentres = 300;
  std::vector<VQCenterHandle> ended;
  int reached = 0;  // new centres that some ended centre's handle reached
  for (int i = 0; i < kCentres; ++i) {
    const VQCenterHandle h = initNetSystem();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, static_cast<void*>(CentreOf(h)));  // a handle is not the centre's address
    bool live = false;
    for (VQCenterHandle old : ended) {
      char host[256];
      int port = 0;
      live = live || getSystemStauts(old) != -1 || getServerIpAndPort(old, host, &port) != -1 || !IsLive(old);
    }
    reached += live;
    ASSERT_EQ(setServerIpAndPort(h, "127.0.0.1", centretest::ClosedPort()), 0);
    ASSERT_EQ(runSystem(h), 0);
    ASSERT_TRUE(WaitUntilGone(h));  // its connect failed: it ended by itself
    ended.push_back(h);
  }
  EXPECT_EQ(reached, 0) << "of " << kCentres;
}

// --- Stops of its own: the run-ended callback runs once, on the run thread ---

class CentreSelfStopThreads;

struct SelfStop {
  const char* name;
  void (*cause)(CentreSelfStopThreads& t);
};
void PrintTo(const SelfStop& s, std::ostream* os) { *os << s.name; }

class CentreSelfStopThreads : public CentreRunThreads, public ::testing::WithParamInterface<SelfStop> {
 public:
  using CentreRunThreads::clock_;
  using CentreRunThreads::GoOnline;
  using CentreRunThreads::h_;
  using CentreRunThreads::Make;
  using CentreRunThreads::peer_;
  using CentreRunThreads::Run;
};

TEST_P(CentreSelfStopThreads, RunEndedCallbackOnceOnTheRunThread) {
  RecordingTable table;
  GetParam().cause(*this);
  ASSERT_TRUE(WaitFor([&] { return g_runEnded.calls > 0; }));
  ASSERT_TRUE(Gone());
  EXPECT_EQ(g_runEnded.calls, 1);
  EXPECT_EQ(g_runEnded.status, 5);  // closed, and still registered while it runs
  EXPECT_NE(g_runEnded.thread, platform::CurrentThreadId());
  EXPECT_EQ(std::to_string(g_runEnded.thread), DeletingThread());
}

void ConnectFails(CentreSelfStopThreads& t) {
  t.Make();
  ASSERT_EQ(setServerIpAndPort(t.h_, "127.0.0.1", centretest::ClosedPort()), 0);
  ASSERT_EQ(runSystem(t.h_), 0);
}

void HostDoesNotResolve(CentreSelfStopThreads& t) {
  t.Make();
  ASSERT_EQ(setServerIpAndPort(t.h_, "no-such-host.invalid", 5000), 0);
  ASSERT_EQ(runSystem(t.h_), 0);
}

void FrameOverTheBound(CentreSelfStopThreads& t) {
  t.GoOnline();
  ASSERT_TRUE(t.peer_.SendFrameHeader(0, (16u << 20) + 1, "abc"));
}

void HeartbeatsUnanswered(CentreSelfStopThreads& t) {
  t.peer_.SetOnlineMode(OnlineMode::kIgnore);
  t.GoOnline();
  t.clock_.Advance(360);  // not yet more than 360 s since the login; a heartbeat goes out
  ASSERT_TRUE(t.peer_.WaitForMethod("ONLINE", 5000));
  ASSERT_FALSE(WaitFor([&] { return IsLive(t.h_); }, 200));
  t.clock_.Advance(1);
}

void LoginUnanswered(CentreSelfStopThreads& t) {
  t.peer_.SetLoginMode(LoginMode::kIgnore);
  t.Make();
  t.Run();
  ASSERT_TRUE(t.peer_.WaitForMethod("LOGIN", 5000));
  t.clock_.Advance(361);  // more than 360 s since the start
}

// A refused login tells the host nothing but its login code: the centre logs in again
// every 20 s and stops by itself only when none was accepted for more than 360 s.
void LoginRefused(CentreSelfStopThreads& t) {
  t.peer_.SetLoginMode(LoginMode::kRefuse);
  t.Make();
  t.Run();
  ASSERT_TRUE(WaitFor([&] { return getLoginCode(t.h_) == 6; }));
  t.clock_.Advance(360);  // not more than 360 s since the start: it goes on logging in
  ASSERT_TRUE(t.peer_.WaitForMethod("LOGIN", 5000, 1));
  ASSERT_FALSE(WaitFor([&] { return g_runEnded.calls > 0; }, 300));
  EXPECT_EQ(getSystemStauts(t.h_), 1);
  t.clock_.Advance(1);
}

INSTANTIATE_TEST_SUITE_P(Causes, CentreSelfStopThreads,
                         ::testing::Values(SelfStop{"ConnectFails", &ConnectFails},
                                           SelfStop{"HostDoesNotResolve", &HostDoesNotResolve},
                                           SelfStop{"FrameOverTheBound", &FrameOverTheBound},
                                           SelfStop{"HeartbeatsUnanswered", &HeartbeatsUnanswered},
                                           SelfStop{"LoginUnanswered", &LoginUnanswered},
                                           SelfStop{"LoginRefused", &LoginRefused}),
                         [](const ::testing::TestParamInfo<SelfStop>& info) { return std::string(info.param.name); });

}  // namespace
