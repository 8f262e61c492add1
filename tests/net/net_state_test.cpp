// The connection-state handlers: connect, log in, stay online. A centre with recording
// managers in its table is turned by hand on the test's thread under a fake clock, so
// every 20 s and 360 s rule is checked at its boundary (N s: still waiting, N + 1 s: acts).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "center/manage_center.h"
#include "net/command_request.h"
#include "net/login_handle.h"
#include "net/online_handle.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/socket.h"
#include "support/fake_clock.h"

namespace {

using qwlpeer::LoginMode;
using qwlpeer::OnlineMode;
using qwlpeer::TestPeer;

constexpr int64_t kStart = 1000;  // the fake clock's second when the run starts

// --- Texts and the login reply, without a server ---

TEST(LoginHandle, LoginTexts) {
  EXPECT_EQ(VQLoginHandle::BuildLogin(1, "admin", "123456"),
            "LOGIN QWL/1.0\r\nCSeq: 1\r\nUser: admin\r\nPasswd: 123456\r\n\r\n");
  EXPECT_EQ(VQLoginHandle::BuildTalkbackLogin(3, "admin", "123456", 5),
            "LOGIN QWL/1.0\r\nCSeq: 3\r\nType: TALKBACKMGR\r\nId: 5\r\nUser: admin\r\nPasswd: 123456\r\n\r\n");
  EXPECT_EQ(VQOnlineHandle::BuildOnlineRequest(2), "ONLINE QWL/1.0\r\nCSeq: 2\r\n\r\n");
}

TEST(LoginHandle, LoginReplyTakesOverTheUserOfTheSameName) {
  struct Case {
    const char* name;
    std::string body;
    int result;
    int id;        // the current user's id afterwards
    int termCount;  // and its terminal list
  };
  const std::string user =
      "<User id=\"5\" name=\"admin\" lv=\"3\" pw=\"new\"><TermList><t i=\"11\" /><t i=\"12\" /></TermList>"
      "<Captures /><Mics /><Fires><t i=\"9\" /></Fires></User>";
  const std::vector<Case> cases = {
      {"same name", qwlpeer::XmlBody("<Login>" + user + "</Login>"), 0, 5, 2},
      {"another name",
       qwlpeer::XmlBody("<Login><User id=\"6\" name=\"guest\"><TermList><t i=\"1\" /></TermList></User></Login>"), 0,
       -1, 0},
      {"no Login element", qwlpeer::XmlBody(user), -1, -1, 0},
      {"Login without a user", qwlpeer::XmlBody("<Login />"), -1, -1, 0},
      {"no body", "", -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQManageCenter connection;
    ASSERT_EQ(connection.SetUserAndPassword("admin", "old"), 0);
    EXPECT_EQ(connection.LoginHandler()->ParseLoginReply(c.body), c.result);
    const VQUser* current = connection.GetCurrentUser();
    EXPECT_EQ(current->id, c.id);
    EXPECT_EQ(current->termCount, c.termCount);
    if (c.termCount == 2) {
      EXPECT_EQ(current->termIds[1], 12);
      ASSERT_EQ(current->fireCount, 1);
      EXPECT_EQ(current->fireIds[0], 9);
      EXPECT_STREQ(current->pw, "new");
      EXPECT_EQ(current->lv, 3);
    }
  }
}

TEST(OnlineHandle, WithoutAnOwnerNothingIsSentOrCounted) {
  FakeClock clock(kStart);
  VQOnlineHandle online(nullptr);
  VQLoginHandle login(nullptr);
  EXPECT_EQ(online.SendHeartbeat(), -1);
  EXPECT_EQ(login.SendLogin(), -1);
  // Past every deadline and the idle limit: the ticks try, send nothing, stop nobody.
  clock.Advance(VQNetState::kIdleLimitSeconds + 1);
  for (int i = 0; i < VQOnlineHandle::kMaxFailures + 2; ++i) {
    online.Tick();
    login.Tick();
  }
  EXPECT_EQ(online.GetFailureCount(), 0);
  EXPECT_TRUE(online.DeadlinePassed()) << "no heartbeat went out, so none is due later";
  EXPECT_EQ(login.GetLoginCode(), kLoginNoAnswer);
}

// --- Over loopback ---

class ConnectionStatesThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Listening());
    ASSERT_EQ(c_.SetServerAddress(peer_.Host(), peer_.Port()), 0);
    ASSERT_EQ(c_.SetUserAndPassword("admin", "123456"), 0);
  }
  void TearDown() override { platform::SetSendFailureHookForTest(nullptr); }

  // Starts the run and connects: the login handler is current.
  void Connect() {
    c_.Start();
    c_.Turn();
    ASSERT_EQ(c_.CurrentHandler(), c_.LoginHandler());
    ASSERT_TRUE(peer_.WaitForConnections(1, 2000));
  }

  // Connects and logs in at kStart + 1: the online handler is current.
  void GoOnline() {
    Connect();
    clock_.Advance(1);
    c_.Turn();
    ASSERT_TRUE(TurnUntil([&] { return c_.GetStatus() == kStatusOnline; }));
    ASSERT_EQ(c_.CurrentHandler(), c_.OnlineHandler());
    peer_.ClearMessages();
    centretest::ManagerLog().Clear();  // the managers saw the login reply
  }

  // The messages of one method that the peer received so far, after a turn's sends
  // have had time to arrive.
  std::vector<qwlpeer::Received> Sent(const std::string& method) {
    peer_.WaitForMessage(peer_.MessageCount(), 50);
    return peer_.Messages(method);
  }

  // One turn at the given second of the fake clock.
  void TurnAt(int64_t second) {
    clock_.SetSeconds(second);
    c_.Turn();
  }

  bool TurnUntil(const std::function<bool()>& done) { return centretest::TurnUntil(c_, done); }
  // What the first manager of the table received since the login.
  static std::vector<std::string> Received() { return centretest::EventsOf(0); }

  static int64_t Second(const qwlpeer::Received& r) { return r.arrivalUs / 1000000; }

  FakeClock clock_{kStart};
  TestPeer peer_;
  // Before the centre, whose table it makes; the first position owns the tests' codes.
  centretest::RecordingTable table_{{}, centretest::OwnerAt(0, {2, 3, 4})};
  VQManageCenter c_;
};

TEST_F(ConnectionStatesThreads, AFailedConnectStops) {
  VQManageCenter c;
  uint16_t port = 0;
  const int listener = platform::TcpListenLoopback(&port);
  platform::CloseSocket(listener);  // nobody listens there now
  ASSERT_EQ(c.SetServerAddress("127.0.0.1", port), 0);
  c.Start();
  c.Turn();
  EXPECT_TRUE(c.IsStopped());
  EXPECT_EQ(c.GetStopReason(), VQStopReason::kConnectFailed);
  EXPECT_EQ(c.CurrentHandler(), c.InitHandler());
}

TEST_F(ConnectionStatesThreads, LoginGoesOutOnTheFirstTurnAfterTheConnect) {
  Connect();
  EXPECT_TRUE(Sent("LOGIN").empty());
  c_.Turn();  // still the second of the start
  const auto logins = Sent("LOGIN");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(Second(logins[0]), kStart);
  EXPECT_EQ(logins[0].message.raw, "LOGIN QWL/1.0\r\nCSeq: 1\r\nUser: admin\r\nPasswd: 123456\r\n\r\n");
  ASSERT_TRUE(TurnUntil([&] { return c_.GetStatus() == kStatusOnline; }));
  EXPECT_EQ(c_.LoginHandler()->GetLoginCode(), kLoginAccepted);
  EXPECT_EQ(c_.CurrentHandler(), c_.OnlineHandler());
}

TEST_F(ConnectionStatesThreads, TalkbackLoginText) {
  c_.SetTalkback(true);
  c_.SetTalkbackId(5);
  Connect();
  TurnAt(kStart + 1);
  const auto logins = Sent("LOGIN");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].message.raw,
            "LOGIN QWL/1.0\r\nCSeq: 1\r\nType: TALKBACKMGR\r\nId: 5\r\nUser: admin\r\nPasswd: 123456\r\n\r\n");
}

TEST_F(ConnectionStatesThreads, AcceptedLoginWithABodyRefreshesTheCurrentUser) {
  peer_.SetLoginMode(LoginMode::kAcceptWithBody,
                     qwlpeer::XmlBody("<Login><User id=\"42\" name=\"admin\" lv=\"7\" pw=\"654321\">"
                                      "<TermList><t i=\"1\" /><t i=\"2\" /><t i=\"3\" /></TermList>"
                                      "<Captures /><Mics><t i=\"8\" /></Mics><Fires /></User></Login>"));
  Connect();
  TurnAt(kStart + 1);
  ASSERT_TRUE(TurnUntil([&] { return c_.GetStatus() == kStatusOnline; }));
  const VQUser* user = c_.GetCurrentUser();
  EXPECT_EQ(user->id, 42);
  EXPECT_EQ(user->lv, 7);
  EXPECT_STREQ(user->pw, "654321");  // the reply's own, read apart from the parser
  ASSERT_EQ(user->termCount, 3);
  EXPECT_EQ(user->termIds[2], 3);
  ASSERT_EQ(user->micCount, 1);
  EXPECT_EQ(user->micIds[0], 8);
}

TEST_F(ConnectionStatesThreads, RefusedLoginRepeatsEveryTwentySecondsAndStopsAt360) {
  peer_.SetLoginMode(LoginMode::kRefuse);
  Connect();
  TurnAt(kStart + 1);
  ASSERT_TRUE(TurnUntil([&] { return c_.LoginHandler()->GetLoginCode() == kLoginRefused; }));
  EXPECT_EQ(c_.GetStatus(), kStatusConnecting);
  EXPECT_EQ(c_.CurrentHandler(), c_.LoginHandler());

  TurnAt(kStart + 21);  // 20 s after the refused one: not yet
  EXPECT_EQ(Sent("LOGIN").size(), 1u);
  TurnAt(kStart + 22);
  const auto logins = Sent("LOGIN");
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(Second(logins[1]), kStart + 22);
  EXPECT_EQ(logins[1].message.CSeq(), 2);

  TurnAt(kStart + 360);
  EXPECT_FALSE(c_.IsStopped());
  TurnAt(kStart + 361);
  EXPECT_TRUE(c_.IsStopped());
  EXPECT_EQ(c_.GetStopReason(), VQStopReason::kLoginLimit);
}

TEST_F(ConnectionStatesThreads, ALaterAcceptedLoginEndsTheRepetition) {
  peer_.SetLoginMode(LoginMode::kRefuse);
  Connect();
  TurnAt(kStart + 1);
  ASSERT_TRUE(TurnUntil([&] { return c_.LoginHandler()->GetLoginCode() == kLoginRefused; }));
  peer_.SetLoginMode(LoginMode::kAccept);
  TurnAt(kStart + 22);
  ASSERT_TRUE(TurnUntil([&] { return c_.GetStatus() == kStatusOnline; }));
  EXPECT_EQ(c_.LoginHandler()->GetLoginCode(), kLoginAccepted);
  TurnAt(kStart + 361);  // the online handler's idle limit counts from the acceptance
  EXPECT_FALSE(c_.IsStopped());
}

TEST_F(ConnectionStatesThreads, HeartbeatCadence) {
  GoOnline();  // accepted at kStart + 1
  c_.Turn();
  EXPECT_TRUE(Sent("ONLINE").empty());
  TurnAt(kStart + 2);
  ASSERT_TRUE(TurnUntil([&] { return Sent("ONLINE").size() == 1; }));
  ASSERT_TRUE(TurnUntil([&] { return Received().size() == 1; }));
  EXPECT_EQ(Received(), std::vector<std::string>{"response 2"});  // the managers see it too
  TurnAt(kStart + 22);
  EXPECT_EQ(Sent("ONLINE").size(), 1u);
  TurnAt(kStart + 23);
  const auto beats = Sent("ONLINE");
  ASSERT_EQ(beats.size(), 2u);
  EXPECT_EQ(Second(beats[1]), kStart + 23);
  EXPECT_EQ(beats[1].message.raw, "ONLINE QWL/1.0\r\nCSeq: 3\r\n\r\n");
}

TEST_F(ConnectionStatesThreads, HeartbeatIsSkippedWhileAHostRequestIsPending) {
  peer_.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
  GoOnline();
  ASSERT_EQ(c_.PostRequest(VQCommandRequest().BuildGet(c_.NextCSeq(), "UserList"), 3), kSendOk);
  TurnAt(kStart + 2);
  EXPECT_TRUE(Sent("ONLINE").empty());
  EXPECT_EQ(c_.OnlineHandler()->GetFailureCount(), 0);

  ASSERT_TRUE(peer_.Send(0, qwlpeer::BuildOkReply(2)));
  ASSERT_TRUE(TurnUntil([&] { return Received() == std::vector<std::string>{"response 3"}; }));
  TurnAt(kStart + 22);  // 20 s after the skip
  EXPECT_TRUE(Sent("ONLINE").empty());
  TurnAt(kStart + 23);
  EXPECT_EQ(Sent("ONLINE").size(), 1u);
}

TEST_F(ConnectionStatesThreads, FiftyOneFailedHeartbeatsInARowStop) {
  GoOnline();
  // Sends of the connection fail while `failing` is set; the peer's own sends never do.
  static std::atomic<bool> failing{false};
  static std::atomic<TestPeer*> peer{nullptr};
  peer = &peer_;
  platform::SetSendFailureHookForTest([](int socket) { return failing.load() && !peer.load()->OwnsSocket(socket); });
  clock_.SetSeconds(kStart + 2);

  failing = true;
  for (int i = 0; i < 30; ++i) c_.OnlineHandler()->Tick();
  EXPECT_EQ(c_.OnlineHandler()->GetFailureCount(), 30);
  failing = false;  // one heartbeat gets through and is answered
  c_.OnlineHandler()->Tick();
  EXPECT_EQ(c_.OnlineHandler()->GetFailureCount(), 0);
  ASSERT_TRUE(TurnUntil([&] { return !Received().empty(); }));

  failing = true;
  clock_.SetSeconds(kStart + 30);
  for (int i = 0; i < 50; ++i) c_.OnlineHandler()->Tick();
  EXPECT_EQ(c_.OnlineHandler()->GetFailureCount(), 50);
  EXPECT_FALSE(c_.IsStopped());
  c_.OnlineHandler()->Tick();
  EXPECT_TRUE(c_.IsStopped());
  EXPECT_EQ(c_.GetStopReason(), VQStopReason::kSendFailures);
}

TEST_F(ConnectionStatesThreads, AnErrorReplyToAHeartbeatIsNoSignOfLife) {
  peer_.SetOnlineMode(OnlineMode::kError);
  GoOnline();  // the idle limit counts from the acceptance at kStart + 1
  TurnAt(kStart + 2);
  ASSERT_TRUE(TurnUntil([&] { return !Received().empty(); }));
  EXPECT_EQ(Received(), std::vector<std::string>{"error 2"});
  EXPECT_EQ(c_.OnlineHandler()->GetFailureCount(), 0);
  TurnAt(kStart + 361);  // a heartbeat goes out and is refused again
  ASSERT_TRUE(TurnUntil([&] { return Received().size() == 2; }));
  EXPECT_FALSE(c_.IsStopped());
  TurnAt(kStart + 362);
  EXPECT_TRUE(c_.IsStopped());
  EXPECT_EQ(c_.GetStopReason(), VQStopReason::kHeartbeatLimit);
}

TEST_F(ConnectionStatesThreads, AnAnsweredHeartbeatIsTheLastSignOfLife) {
  GoOnline();
  TurnAt(kStart + 2);
  ASSERT_TRUE(TurnUntil([&] { return Received() == std::vector<std::string>{"response 2"}; }));
  peer_.SetOnlineMode(OnlineMode::kIgnore);  // from now on the server is silent
  TurnAt(kStart + 362);                      // 360 s after the answer
  EXPECT_FALSE(c_.IsStopped());
  TurnAt(kStart + 363);
  EXPECT_TRUE(c_.IsStopped());
  EXPECT_EQ(c_.GetStopReason(), VQStopReason::kHeartbeatLimit);
}

}  // namespace
