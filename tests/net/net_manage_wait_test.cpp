// Synchronous requests: a host thread waits for the reply to its own request while a
// centre's run loop turns on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "center/centre_test_util.h"
#include "center/manage_center.h"
#include "net/command_request.h"
#include "net/mgr_msg.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/clock.h"
#include "support/fake_clock.h"

namespace {

using qwlpeer::TestPeer;

using Clock = std::chrono::steady_clock;

// A centre with recording managers in its table (or the factories of `replaced` at their
// positions), whose run loop runs on a thread of the test, logged in, with the fake clock
// standing still so that no heartbeat goes out unless a test moves it. The peer leaves
// requests other than LOGIN and ONLINE unanswered until the test answers them. The test
// owns the centre, so it can still read it after the run ended.
struct Online {
  explicit Online(FakeClock& clock, std::initializer_list<std::pair<int, VQManagerFactory>> replaced = {})
      : clock(clock), table(replaced) {
    peer.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
    connection.SetServerAddress(peer.Host(), peer.Port());
    connection.SetUserAndPassword("admin", "123456");
  }
  ~Online() {
    connection.RequestStop();
    JoinThread();
  }
  // Starts the run thread and waits for the login.
  bool GoOnline() {
    if (!Start()) return false;
    clock.Advance(1);  // the first LOGIN goes out now
    return WaitOnline();
  }
  bool Start() {
    run = std::thread([this] { connection.Run(); });
    return peer.WaitForConnections(1, 2000);  // the run started at the clock's second
  }
  void JoinThread() {
    if (run.joinable()) run.join();
  }
  bool WaitOnline() {
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (connection.GetStatus() != kStatusOnline) {
      if (Clock::now() > end) return false;
      platform::SleepMs(5);
    }
    return true;
  }
  // A synchronous GET of `code` on a thread of its own.
  std::future<int> Request(int code) {
    const int cseq = connection.NextCSeq();
    return std::async(std::launch::async, [this, cseq, code] {
      return connection.SendAndWait(VQCommandRequest().BuildGet(cseq, "UserList"), code);
    });
  }
  // The CSeq of the last GET the peer received.
  int LastGetCSeq() {
    const auto got = peer.WaitForMethod("GET", 2000);
    return got ? got->message.CSeq() : -1;
  }

  FakeClock& clock;
  TestPeer peer;
  centretest::RecordingTable table;  // before the centre, whose table it makes
  VQManageCenter connection;
  std::thread run;
};

bool StillWaiting(std::future<int>& result) {
  return result.wait_for(std::chrono::milliseconds(250)) == std::future_status::timeout;
}

int ResultWithin(std::future<int>& result, int ms = 2000) {
  return result.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready ? result.get() : -100;
}

TEST(NetManageWaitThreads, TheReplyDecidesTheResult) {
  struct Case {
    const char* name;
    bool ok;
    int result;
  };
  for (const Case& c : {Case{"200 OK", true, kSendOk}, Case{"400 Error", false, kSendErrorReply}}) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    Online online(clock);
    ASSERT_TRUE(online.GoOnline());
    auto result = online.Request(3);
    const int cseq = online.LastGetCSeq();
    ASSERT_TRUE(online.peer.Send(0, c.ok ? qwlpeer::BuildOkReply(cseq) : qwlpeer::BuildErrorReply(cseq)));
    EXPECT_EQ(ResultWithin(result), c.result);
  }
}

TEST(NetManageWaitThreads, NoReplyWithinTwentySecondsGivesFourAndStaysBusy) {
  FakeClock clock;
  Online online(clock);
  ASSERT_TRUE(online.GoOnline());
  auto result = online.Request(3);
  ASSERT_GT(online.LastGetCSeq(), 0);
  clock.Advance(20);
  EXPECT_TRUE(StillWaiting(result));
  clock.Advance(1);
  EXPECT_EQ(ResultWithin(result), kSendFailed);
  EXPECT_EQ(online.connection.PostRequest(VQCommandRequest().BuildGet(online.connection.NextCSeq(), "X"), 3),
            kSendBusy);
}

// The code of the tests' requests.
constexpr int kRequestCode = 3;

// Owns the tests' request code: reports the outcome of its reply at once, as managers
// do, and then takes its time over it.
class EarlyThenSlowOwner : public centretest::RecordingManager {
 public:
  EarlyThenSlowOwner(int index, VQManageCenter& centre) : RecordingManager(index, centre) {
    SetOwnedCodes({kRequestCode});
  }
  void OnResponse(int code, const VQReceived& reply) override {
    VQMgrMsg::GetInstance()->SetReply(true, true);
    platform::SleepMs(300);
    RecordingManager::OnResponse(code, reply);
  }
};

constexpr int kLast = kManagerCount - 1;

TEST(NetManageWaitThreads, TheWaitEndsAfterTheWholeFanOut) {
  FakeClock clock;
  // The owner reports the outcome at once and then takes its time: the waiter must see
  // its work done.
  Online online(clock, {{kLast, &centretest::MakeRecorder<kLast, EarlyThenSlowOwner>}});
  ASSERT_TRUE(online.GoOnline());
  auto result = online.Request(kRequestCode);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  ASSERT_EQ(ResultWithin(result), kSendOk);
  EXPECT_EQ(centretest::EventsOf(kLast), (std::vector<std::string>{"made", "response 3"}));
}

TEST(NetManageWaitThreads, AReplyReleasesOnlyItsOwnWaiterAcrossConnections) {
  FakeClock clock;
  Online a(clock);
  Online b(clock);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  clock.Advance(1);  // one second for both: neither sends a heartbeat
  ASSERT_TRUE(a.WaitOnline());
  ASSERT_TRUE(b.WaitOnline());
  auto resultA = a.Request(3);
  auto resultB = b.Request(3);
  const int cseqA = a.LastGetCSeq();
  const int cseqB = b.LastGetCSeq();
  ASSERT_EQ(cseqA, cseqB);  // the same number on both connections

  ASSERT_TRUE(b.peer.Send(0, qwlpeer::BuildOkReply(cseqB)));
  EXPECT_EQ(ResultWithin(resultB), kSendOk);
  EXPECT_TRUE(StillWaiting(resultA));
  // Neither an unmatched reply on its own connection releases it.
  ASSERT_TRUE(a.peer.Send(0, qwlpeer::BuildOkReply(cseqA + 7)));
  EXPECT_TRUE(StillWaiting(resultA));
  ASSERT_TRUE(a.peer.Send(0, qwlpeer::BuildErrorReply(cseqA)));
  EXPECT_EQ(ResultWithin(resultA), kSendErrorReply);
}

TEST(NetManageWaitThreads, ALoginReplyDoesNotReleaseAHostWait) {
  FakeClock clock;
  Online online(clock);
  online.peer.SetLoginMode(qwlpeer::LoginMode::kIgnore);
  ASSERT_TRUE(online.Start());
  // A host request before the first LOGIN, then the LOGIN, which skips the busy rule.
  auto result = online.Request(3);
  const int cseq = online.LastGetCSeq();
  ASSERT_GT(cseq, 0);
  clock.Advance(1);
  const auto login = online.peer.WaitForMethod("LOGIN", 2000);
  ASSERT_TRUE(login);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(login->message.CSeq())));
  ASSERT_TRUE(online.WaitOnline());
  EXPECT_TRUE(StillWaiting(result));
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(cseq)));
  EXPECT_EQ(ResultWithin(result), kSendOk);
}

TEST(NetManageWaitThreads, AStopReleasesTheWait) {
  FakeClock clock;
  Online online(clock);
  ASSERT_TRUE(online.GoOnline());
  auto result = online.Request(3);
  ASSERT_GT(online.LastGetCSeq(), 0);
  online.connection.RequestStop();
  EXPECT_EQ(ResultWithin(result), kSendFailed);
  online.JoinThread();
  EXPECT_EQ(online.connection.GetStatus(), kStatusStopped);
  EXPECT_EQ(online.connection.SendAndWait(VQCommandRequest().BuildGet(1, "X"), 3), kSendFailed);
}

}  // namespace

// Runs out of memory over the replies to requests of `kRequestCode` and over every push,
// as a reader would over a huge body.
class ExhaustedReader : public centretest::RecordingManager {
 public:
  ExhaustedReader(int index, VQManageCenter& centre) : RecordingManager(index, centre) {
    SetOwnedCodes({kRequestCode});
    SetPushRoots(centretest::AllRoots());
  }
  void OnResponse(int code, const VQReceived& reply) override {
    RecordingManager::OnResponse(code, reply);
    throw std::bad_alloc();
  }
  void OnPush(const VQReceived& push) override {
    RecordingManager::OnPush(push);
    throw std::bad_alloc();
  }
};

TEST(NetManageWaitThreads, AReplyThatCannotBeHandledFailsItsWaitAndTheCentreGoesOn) {
  FakeClock clock;
  Online online(clock, {{0, &centretest::MakeRecorder<0, ExhaustedReader>}});
  ASSERT_TRUE(online.GoOnline());

  auto failed = online.Request(kRequestCode);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  EXPECT_EQ(ResultWithin(failed), kSendFailed) << "the waiter must not wait for ever";

  // A push that cannot be handled is dropped; the messages behind it are dispatched.
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildPush("SET", {}, qwlpeer::XmlBody("<TerminalList />"))));
  online.peer.ClearMessages();
  auto next = online.Request(kRequestCode + 1);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  EXPECT_EQ(ResultWithin(next), kSendOk);
  EXPECT_EQ(online.connection.GetStatus(), kStatusOnline);
  EXPECT_EQ(centretest::ManagerLog().Matching("0 pushdata").size(), 1u);
}
