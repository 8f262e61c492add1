// Synchronous requests: a host thread waits for the reply to its own request while the
// connection's run loop turns on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "net/command_request.h"
#include "net/mgr_msg.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/test_connection.h"

namespace {

using qwlpeer::TestPeer;

using Clock = std::chrono::steady_clock;

// A connection that runs on its own thread, logged in, with the fake clock standing
// still so that no heartbeat goes out unless a test moves it. The peer leaves requests
// other than LOGIN and ONLINE unanswered until the test answers them.
struct Online {
  explicit Online(FakeClock& clock) : clock(clock) {
    peer.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
    connection.SetServerAddress(peer.Host(), peer.Port());
    connection.SetUserAndPassword("admin", "123456");
    connection.AddReceiver(&receiver);
  }
  // Starts the run thread (receivers are all added by now) and waits for the login.
  bool GoOnline() {
    if (!Start()) return false;
    clock.Advance(1);  // the first LOGIN goes out now
    return WaitOnline();
  }
  bool Start() {
    connection.StartThread();
    return peer.WaitForConnections(1, 2000);  // the run started at the clock's second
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
  TestPeer peer{TestCipherKey()};
  TestConnection connection;
  RecordingReceiver receiver{{3, 4}};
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

TEST(NetManageWaitThreads, TheWaitEndsAfterTheWholeFanOut) {
  FakeClock clock;
  Online online(clock);
  // An early receiver reports the outcome at once, as managers do; a later one takes its
  // time. The waiter must see the later one's work done.
  RecordingReceiver slow{{3}};
  online.receiver.onResponse = [](int) { VQMgrMsg::GetInstance()->SetReply(true, true); };
  slow.onResponse = [](int) { platform::SleepMs(300); };
  online.connection.AddReceiver(&slow);
  ASSERT_TRUE(online.GoOnline());
  auto result = online.Request(3);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  ASSERT_EQ(ResultWithin(result), kSendOk);
  EXPECT_EQ(slow.Events(), std::vector<std::string>{"response 3"});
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
  TestPeer peer(TestCipherKey());
  peer.SetLoginMode(qwlpeer::LoginMode::kIgnore);
  peer.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
  TestConnection c;
  c.SetServerAddress(peer.Host(), peer.Port());
  c.StartThread();
  ASSERT_TRUE(peer.WaitForConnections(1, 2000));
  // A host request before the first LOGIN, then the LOGIN, which skips the busy rule.
  const int cseq = c.NextCSeq();
  auto result = std::async(std::launch::async, [&] {
    return c.SendAndWait(VQCommandRequest().BuildGet(cseq, "UserList"), 3);
  });
  ASSERT_TRUE(peer.WaitForMethod("GET", 2000));
  clock.Advance(1);
  const auto login = peer.WaitForMethod("LOGIN", 2000);
  ASSERT_TRUE(login);
  ASSERT_TRUE(peer.Send(0, qwlpeer::BuildOkReply(login->message.CSeq())));
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (c.GetStatus() != kStatusOnline && Clock::now() < end) platform::SleepMs(5);
  ASSERT_EQ(c.GetStatus(), kStatusOnline);
  EXPECT_TRUE(StillWaiting(result));
  ASSERT_TRUE(peer.Send(0, qwlpeer::BuildOkReply(cseq)));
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
  online.connection.JoinThread();
  EXPECT_EQ(online.connection.GetStatus(), kStatusStopped);
  EXPECT_EQ(online.connection.SendAndWait(VQCommandRequest().BuildGet(1, "X"), 3), kSendFailed);
}

}  // namespace
