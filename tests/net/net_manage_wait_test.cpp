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
#include "platform/socket.h"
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
  // Starts the run thread and waits for the login, which goes out once connected.
  bool GoOnline() { return Start() && WaitOnline(); }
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
  // The CSeq of the last GET the peer received (waiting long enough for a loaded machine:
  // only a failing test waits it out).
  int LastGetCSeq() {
    const auto got = peer.WaitForMethod("GET", 10000);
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

// Long enough for a loaded machine: only a failing test waits it out.
int ResultWithin(std::future<int>& result, int ms = 10000) {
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
  ASSERT_TRUE(a.GoOnline());  // the clock stands still: neither sends a heartbeat
  ASSERT_TRUE(b.GoOnline());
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
  online.peer.SetLoginMode(qwlpeer::LoginMode::kRefuse);
  ASSERT_TRUE(online.Start());
  ASSERT_TRUE(online.peer.WaitForMethod("LOGIN", 2000));
  ASSERT_TRUE(centretest::WaitFor([&] { return online.connection.GetLoginCode() == kLoginRefused; }));
  // A host request while logging in; the next LOGIN, which skips the busy rule, goes out
  // 20 s after the refused one and is answered while the request waits.
  online.peer.SetLoginMode(qwlpeer::LoginMode::kIgnore);
  clock.Advance(10);
  auto result = online.Request(3);
  const int cseq = online.LastGetCSeq();
  ASSERT_GT(cseq, 0);
  online.peer.ClearMessages();
  clock.Advance(11);
  const auto login = online.peer.WaitForMethod("LOGIN", 2000);
  ASSERT_TRUE(login);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(login->message.CSeq())));
  ASSERT_TRUE(online.WaitOnline());
  EXPECT_TRUE(StillWaiting(result));
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(cseq)));
  EXPECT_EQ(ResultWithin(result), kSendOk);
}

// Owns the tests' request code and logs, with each reply, the id its request named.
class NamedIdRecorder : public centretest::RecordingManager {
 public:
  NamedIdRecorder(int index, VQManageCenter& centre) : RecordingManager(index, centre), index_(index) {
    SetOwnedCodes({kRequestCode});
  }
  void OnResponse(int code, const VQReceived& reply) override {
    RecordingManager::OnResponse(code, reply);
    LogNamedId();
  }
  void OnError(int code) override {
    RecordingManager::OnError(code);
    LogNamedId();
  }

 private:
  void LogNamedId() {
    centretest::ManagerLog().Add(std::to_string(index_) + " named " +
                                 std::to_string(VQMgrMsg::GetInstance()->GetNamedId()));
  }
  const int index_;
};

TEST(NetManageWaitThreads, EachReplyShowsItsReceiversTheIdItsOwnRequestNamed) {
  FakeClock clock;
  Online online(clock, {{kLast, &centretest::MakeRecorder<kLast, NamedIdRecorder>}});
  ASSERT_TRUE(online.GoOnline());
  VQManageCenter& connection = online.connection;
  // Two requests pending at once (sent without the busy test), answered the other way
  // round, then a waited one that names none.
  const int first = connection.NextCSeq();
  ASSERT_EQ(connection.SendRequest(VQCommandRequest().BuildGet(first, "A"), kRequestCode, 5), kSendOk);
  const int second = connection.NextCSeq();
  ASSERT_EQ(connection.SendRequest(VQCommandRequest().BuildGet(second, "B"), kRequestCode, 6), kSendOk);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildErrorReply(second)));
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(first)));
  // Both requests seen by the peer, and both replies dispatched (the last event of each
  // is its named id): nothing is pending.
  ASSERT_TRUE(centretest::WaitFor([&] { return online.peer.Messages("GET").size() == 2; }));
  ASSERT_TRUE(centretest::WaitFor([&] { return centretest::EventsOf(kLast).size() == 5; }));
  online.peer.ClearMessages();
  auto last = online.Request(kRequestCode);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  ASSERT_EQ(ResultWithin(last), kSendOk);
  EXPECT_EQ(centretest::EventsOf(kLast), (std::vector<std::string>{"made", "error 3", "named 6", "response 3",
                                                                   "named 5", "response 3", "named 0"}));
}

// Makes a synchronous request of its own from inside the dispatch of a reply, as a host
// callback might.
class ReentrantRequester : public centretest::RecordingManager {
 public:
  ReentrantRequester(int index, VQManageCenter& centre) : RecordingManager(index, centre), centre_(centre) {
    SetOwnedCodes({kRequestCode});
  }
  void OnResponse(int code, const VQReceived& reply) override {
    cseq = centre_.NextCSeq();
    result = centre_.SendAndWait(VQCommandRequest().BuildGet(cseq, "Nested"), kRequestCode + 1);
    RecordingManager::OnResponse(code, reply);
  }
  static inline std::atomic<int> result{-100};
  static inline std::atomic<int> cseq{0};

 private:
  VQManageCenter& centre_;
};

TEST(NetManageWaitThreads, ASynchronousRequestFromTheRunThreadFailsAtOnceUnsent) {
  FakeClock clock;
  ReentrantRequester::result = -100;
  Online online(clock, {{0, &centretest::MakeRecorder<0, ReentrantRequester>}});
  ASSERT_TRUE(online.GoOnline());
  auto result = online.Request(kRequestCode);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  EXPECT_EQ(ResultWithin(result), kSendOk);
  EXPECT_EQ(ReentrantRequester::result.load(), kSendFailed);
  // Nothing of it went out, and the connection is not left busy.
  const auto gets = online.peer.Messages("GET");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_NE(gets[0].message.CSeq(), ReentrantRequester::cseq.load());
  online.peer.ClearMessages();
  auto next = online.Request(kRequestCode);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  EXPECT_EQ(ResultWithin(next), kSendOk);
}

// Holds the run thread inside the dispatch of a reply until the test lets it go.
class BlockingRecorder : public centretest::RecordingManager {
 public:
  BlockingRecorder(int index, VQManageCenter& centre) : RecordingManager(index, centre) {
    SetOwnedCodes({kRequestCode});
  }
  void OnResponse(int code, const VQReceived& reply) override {
    entered.set_value();
    release.wait_for(std::chrono::seconds(10));
    RecordingManager::OnResponse(code, reply);
  }
  static inline std::promise<void> entered;
  static inline std::shared_future<void> release;
};

TEST(NetManageWaitThreads, TheTwentySecondBoundHoldsWhileACallbackBlocks) {
  FakeClock clock;
  BlockingRecorder::entered = std::promise<void>();
  std::promise<void> release;
  BlockingRecorder::release = release.get_future().share();
  Online online(clock, {{0, &centretest::MakeRecorder<0, BlockingRecorder>}});
  ASSERT_TRUE(online.GoOnline());
  auto result = online.Request(kRequestCode);
  ASSERT_TRUE(online.peer.Send(0, qwlpeer::BuildOkReply(online.LastGetCSeq())));
  ASSERT_EQ(BlockingRecorder::entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  clock.Advance(20);
  EXPECT_TRUE(StillWaiting(result)) << "its reply is being dispatched";
  clock.Advance(1);
  EXPECT_EQ(ResultWithin(result), kSendFailed) << "more than 20 s, although the callback still runs";
  release.set_value();
}

// A frame that the server does not take blocks its sender; a stop must break it off and
// end the run at once, not when the send's own time limit runs out.
TEST(NetManageWaitThreads, AStopBreaksASendThatTheServerDoesNotTake) {
  uint16_t port = 0;
  const int listener = platform::TcpListenLoopback(&port);
  ASSERT_NE(listener, platform::kNoSocket);
  VQManageCenter centre;
  ASSERT_EQ(centre.SetServerAddress("127.0.0.1", port), 0);
  ASSERT_EQ(centre.SetUserAndPassword("admin", "123456"), 0);
  std::thread run([&] { centre.Run(); });
  struct StopAtEnd {  // also when an assertion fails
    VQManageCenter& centre;
    std::thread& run;
    ~StopAtEnd() {
      centre.RequestStop();
      if (run.joinable()) run.join();
    }
  } stopAtEnd{centre, run};
  const int server = platform::AcceptConnection(listener, 2000);
  ASSERT_NE(server, platform::kNoSocket);

  // More than the socket buffers hold, within the 16 MiB that the library sends at most.
  const std::string huge(size_t{15} << 20, 'x');
  auto sent = std::async(std::launch::async, [&] { return centre.Send(huge); });
  // The frame is on its way: the first MiB of it arrived. Then the server reads no more.
  size_t read = 0;
  char buffer[64 << 10];
  while (read < (size_t{1} << 20) && platform::WaitReadable(server, 30000) == 1) {
    const long n = platform::ReceiveSome(server, buffer, sizeof buffer);
    if (n <= 0) break;
    read += static_cast<size_t>(n);
  }
  ASSERT_GE(read, size_t{1} << 20);
  EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "the send waits";

  centre.RequestStop();
  ASSERT_EQ(sent.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  EXPECT_EQ(sent.get(), -1);
  run.join();
  EXPECT_EQ(centre.GetStatus(), kStatusStopped);
  EXPECT_EQ(centre.GetStopReason(), VQStopReason::kHost);
  platform::CloseSocket(server);
  platform::CloseSocket(listener);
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
  EXPECT_EQ(online.connection.GetStopReason(), VQStopReason::kHost);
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
