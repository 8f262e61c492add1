// The control connection on its own: settings, framing both ways, message assembly,
// numbering, the busy rule and the bounds on what the server sends. The connection is a
// centre that never runs: the test connects it and receives by hand on its own thread,
// with recording managers in its table; the peer answers on its own.
#include "net/net_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "center/manage_center.h"
#include "net/command_request.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/socket.h"
#include "support/fake_clock.h"
#include "support/reference_tea.h"

namespace {

using qwlpeer::BuildOkReply;
using qwlpeer::BuildPush;
using qwlpeer::TestPeer;

std::string Get(int cseq, const char* data = "UserList") { return VQCommandRequest().BuildGet(cseq, data); }

// A centre that keeps every message it dispatches, in order.
class LoggingCentre : public VQManageCenter {
 public:
  void OnMessage(std::string_view message) override {
    dispatched_.emplace_back(message);
    VQManageCenter::OnMessage(message);
  }
  const std::vector<std::string>& Dispatched() const { return dispatched_; }

 private:
  std::vector<std::string> dispatched_;
};

// Receives and dispatches until `done` holds (true) or a few seconds of real time passed.
bool ReceiveUntil(VQNetManage& c, const std::function<bool()>& done) {
  return centretest::WaitFor(
      [&] {
        if (done()) return true;
        c.ReceiveAndDispatch();
        return done();
      },
      3000);
}

// Connects `c` to the peer; true once the peer has taken the connection.
bool ConnectedTo(const TestPeer& peer, VQManageCenter& c) {
  return c.SetServerAddress(peer.Host(), peer.Port()) == 0 && c.Connect() == 0 && peer.WaitForConnections(1, 2000);
}

TEST(NetManageStop, TheFirstReasonIsKept) {
  VQManageCenter c;
  EXPECT_EQ(c.GetStopReason(), VQStopReason::kNone);
  EXPECT_FALSE(c.IsStopped());
  c.StopFor(VQStopReason::kSocketError);
  c.RequestStop();
  EXPECT_TRUE(c.IsStopped());
  EXPECT_EQ(c.GetStopReason(), VQStopReason::kSocketError);
}

// --- Settings, without a server ---

TEST(NetManageSettings, HostTextIsBoundedAndKept) {
  // The media streams and the player take the host in 128-byte fields: no longer host
  // may be taken, or they would be handed a cut one.
  static_assert(VQManageCenter::kMaxHostLength == 127);
  VQManageCenter c;
  char host[VQManageCenter::kMaxHostLength + 1];
  int port = 0;
  const std::string longest(VQManageCenter::kMaxHostLength, 'a');
  EXPECT_EQ(c.SetServerAddress("127.0.0.1", 7000), 0);
  EXPECT_EQ(c.SetServerAddress(std::string(VQManageCenter::kMaxHostLength + 1, 'a').c_str(), 1), -1);
  EXPECT_EQ(c.SetServerAddress(nullptr, 1), -1);
  EXPECT_EQ(c.GetServerAddress(host, &port), 7000);
  EXPECT_STREQ(host, "127.0.0.1");
  EXPECT_EQ(c.SetServerAddress(longest.c_str(), 8000), 0);  // stored, unresolvable
  EXPECT_EQ(c.GetServerAddress(host, &port), 8000);
  EXPECT_EQ(host, longest);
}

TEST(NetManageSettings, UnresolvableHostMakesTheConnectFail) {
  VQManageCenter c;
  ASSERT_EQ(c.SetServerAddress("no-such-host.invalid", 7000), 0);
  EXPECT_EQ(c.Connect(), -1);
  EXPECT_TRUE(c.IsStopped());
}

TEST(NetManageSettings, UserAndPasswordAreCutToTheirFields) {
  VQManageCenter c;
  const std::string user30(30, 'u');
  const std::string password40(40, 'p');
  ASSERT_EQ(c.SetUserAndPassword(user30.c_str(), password40.c_str()), 0);
  char user[sizeof VQUser::name];
  char password[sizeof VQUser::pw];
  c.GetUserAndPassword(user, password);
  EXPECT_EQ(std::string(user), user30.substr(0, 19));
  EXPECT_EQ(std::string(password), password40.substr(0, 32));

  // A shorter password leaves no byte of the longer one behind in the field.
  ASSERT_EQ(c.SetUserAndPassword("admin", "1"), 0);
  const VQUser* current = c.GetCurrentUser();
  EXPECT_STREQ(current->pw, "1");
  for (size_t i = 1; i < sizeof current->pw; ++i) EXPECT_EQ(current->pw[i], '\0') << i;
}

TEST(NetManageSettings, TextsThatCannotStandInAHeaderLineAreRefused) {
  VQManageCenter c;
  ASSERT_EQ(c.SetUserAndPassword("admin", "secret"), 0);
  EXPECT_EQ(c.SetUserAndPassword("adm\r\nPasswd: x", "secret"), -1);
  EXPECT_EQ(c.SetUserAndPassword("admin", "sec\nret"), -1);
  EXPECT_EQ(c.SetUserAndPassword(nullptr, "secret"), -1);
  EXPECT_STREQ(c.GetCurrentUser()->name, "admin");
  EXPECT_STREQ(c.GetCurrentUser()->pw, "secret");
}

void VQ_CALLBACK RunEndedA() {}
void VQ_CALLBACK RunEndedB() {}

TEST(NetManageSettings, RunEndedCallbackAndStopRequest) {
  VQManageCenter c;
  c.SetRunEndedCallback(&RunEndedA);
  c.SetRunEndedCallback(nullptr);
  EXPECT_EQ(c.GetRunEndedCallback(), &RunEndedA);
  c.SetRunEndedCallback(&RunEndedB);
  EXPECT_EQ(c.GetRunEndedCallback(), &RunEndedB);
  EXPECT_FALSE(c.IsStopped());
  c.RequestStop();
  EXPECT_EQ(c.GetRunEndedCallback(), nullptr);
  EXPECT_TRUE(c.IsStopped());
}

TEST(NetManageSettings, CurrentUserTakesOverOnlyTheSameName) {
  VQManageCenter c;
  ASSERT_EQ(c.SetUserAndPassword("admin", "secret"), 0);
  VQUserRecord other;
  std::strcpy(other->name, "guest");
  other->id = 9;
  EXPECT_EQ(c.UpdateCurrentUserIfSame(&other.Get()), -1);
  EXPECT_EQ(c.GetCurrentUser()->id, -1);
  EXPECT_EQ(c.UpdateCurrentUserIfSame(nullptr), -1);
  EXPECT_EQ(c.SetCurrentUser(nullptr), -1);

  VQUserRecord same;
  std::strcpy(same->name, "admin");
  same->id = 4;
  same->micIds = new int32_t[2]{7, 8};
  same->micCount = 2;
  EXPECT_EQ(c.UpdateCurrentUserIfSame(&same.Get()), 0);
  EXPECT_EQ(c.GetCurrentUser()->id, 4);
  ASSERT_EQ(c.GetCurrentUser()->micCount, 2);
  EXPECT_EQ(c.GetCurrentUser()->micIds[1], 8);
  EXPECT_EQ(same->micIds, nullptr);  // given up, so freeing it frees nothing twice
}

// --- Sending without a server ---

TEST(NetManageRequests, WithoutASocketEveryPathFails) {
  VQManageCenter c;
  EXPECT_EQ(c.Send(Get(1)), -1);
  EXPECT_EQ(c.SendRequest(Get(1), 3), kSendFailed);
  EXPECT_EQ(c.PostRequest(Get(2), 3), kSendFailed);
  EXPECT_EQ(c.SendAndWait(Get(3), 3), kSendFailed);
  // Nothing was recorded: a later request is not refused as busy.
  EXPECT_EQ(c.PostRequest(Get(4), 3), kSendFailed);
}

TEST(NetManageRequests, AnEmptyTextIsNoRequest) {
  VQManageCenter c;
  EXPECT_EQ(c.SendRequest("", 3), kSendNoRequest);
  EXPECT_EQ(c.PostRequest("", 3), kSendNoRequest);
  EXPECT_EQ(c.SendAndWait("", 3), kSendNoRequest);
  EXPECT_EQ(c.PostHeartbeat(""), kSendNoRequest);
}

TEST(NetManageRequests, NumbersStartAtOneAndAreNeverReused) {
  VQManageCenter c;
  EXPECT_EQ(c.NextCSeq(), 1);
  EXPECT_EQ(c.NextCSeq(), 2);
  EXPECT_EQ(c.NextCSeq(), 3);
}

TEST(NetManageRequests, BaseCipherCopies) {
  struct Plain : VQManageCenter {
    bool Encode(const char* src, char* dst, size_t len) override { return VQNetManage::Encode(src, dst, len); }
  } c;
  char out[4] = {};
  EXPECT_TRUE(c.Encode("abc", out, 4));
  EXPECT_STREQ(out, "abc");
  EXPECT_FALSE(c.Encode(nullptr, out, 4));
  EXPECT_FALSE(c.Encode("abc", nullptr, 4));
}

// --- Cutting frames from bytes ---

class FrameCutting : public ::testing::Test {
 protected:
  std::string Frame(const std::string& text, uint8_t lead0 = 0xA5, uint8_t lead1 = 0x5A) {
    return codec_.ServerFrame(text, lead0, lead1);
  }
  int Unpack(const std::string& bytes, std::string* out, size_t* used) {
    VQSecureString text;
    const int result =
        c_.UnpackFrames(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &text, used);
    out->assign(text.data(), text.size());
    return result;
  }

  qwlpeer::FrameCodec codec_;
  VQManageCenter c_;
};

TEST_F(FrameCutting, CutsWholeFramesAndKeepsTheRest) {
  const std::string a = "QWL/1.0 200 OK\r\nCSeq: 1\r\n\r\n";
  const std::string b = "SET QWL/1.0\r\nData: X\r\n\r\n";
  const std::string two = Frame(a, 0x00, 0xFF) + Frame(b, 0xFF, 0x00);
  std::string out;
  size_t used = 0;
  EXPECT_EQ(Unpack(two, &out, &used), 0);
  EXPECT_EQ(out, a + b);
  EXPECT_EQ(used, two.size());

  // A frame of which only 5 bytes arrived is left for later.
  out.clear();
  EXPECT_EQ(Unpack(Frame(a) + Frame(b).substr(0, 5), &out, &used), 0);
  EXPECT_EQ(out, a);
  EXPECT_EQ(used, Frame(a).size());
}

TEST_F(FrameCutting, EmptyFramesAndNulBytes) {
  std::string out;
  size_t used = 0;
  EXPECT_EQ(Unpack(Frame(""), &out, &used), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(used, 6u);
  const std::string withNul("QWL/1.0 200 OK\r\n\0junk after the NUL", 34);
  EXPECT_EQ(Unpack(Frame(withNul) + Frame("CSeq: 1\r\n\r\n"), &out, &used), 0);
  EXPECT_EQ(out, "QWL/1.0 200 OK\r\nCSeq: 1\r\n\r\n");
}

TEST_F(FrameCutting, RefusesAFrameAboveTheLimit) {
  std::string header("\x01\x02", 2);
  header += std::string("\xF0\xFF\xFF\x7F", 4);  // 0x7FFFFFF0
  std::string out;
  size_t used = 0;
  EXPECT_EQ(Unpack(Frame("CSeq: 1\r\n\r\n") + header, &out, &used), -1);
  // The largest accepted length waits for its bytes.
  std::string largest("\x01\x02\x00\x00\x00\x01", 6);  // 16 MiB
  out.clear();
  EXPECT_EQ(Unpack(largest, &out, &used), 0);
  EXPECT_EQ(used, 0u);
}

// --- Over loopback ---

class NetManageLoopbackThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Listening());
    ASSERT_EQ(c_.SetServerAddress(peer_.Host(), peer_.Port()), 0);
    ASSERT_EQ(c_.Connect(), 0);
    ASSERT_TRUE(peer_.WaitForConnections(1, 2000));
    centretest::ManagerLog().Clear();
  }

  // Receives until `count` messages were dispatched.
  bool DispatchedAtLeast(size_t count) {
    return ReceiveUntil(c_, [&] { return c_.Dispatched().size() >= count; });
  }
  // What the first manager of the table received.
  static std::vector<std::string> Received() { return centretest::EventsOf(0); }

  TestPeer peer_;
  // Before the centre, whose table it makes; the first position owns the tests' codes.
  centretest::RecordingTable table_{{}, centretest::OwnerAt(0, {2, 3, 4})};
  LoggingCentre c_;
};

TEST_F(NetManageLoopbackThreads, FramingOfSplitAndMergedMessages) {
  const std::string reply = BuildOkReply(1);
  const std::string push = BuildPush("SET", {{"Data", "TerminalList"}}, qwlpeer::XmlBody("<TerminalList />"));
  ASSERT_TRUE(peer_.SendSplit(0, push, {5, 20}, 5));  // three frames
  ASSERT_TRUE(DispatchedAtLeast(1));
  ASSERT_TRUE(peer_.SendMerged(0, {reply, push}));  // two messages, one frame
  ASSERT_TRUE(peer_.SendByteByByte(0, reply));
  ASSERT_TRUE(DispatchedAtLeast(4));
  EXPECT_EQ(c_.Dispatched(), (std::vector<std::string>{push, reply, push, reply}));
  EXPECT_EQ(c_.BufferedBytes(), 0u);
}

TEST_F(NetManageLoopbackThreads, ARequestGoesOutAsOneFrameAndIsNumbered) {
  ASSERT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendOk);
  const auto got = peer_.WaitForMessage(0, 2000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->message.raw, Get(1));
  EXPECT_EQ(got->message.CSeq(), 1);
}

TEST_F(NetManageLoopbackThreads, BusyUntilTheReplyAndNumbersOfRefusedRequestsAreLost) {
  peer_.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
  ASSERT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendOk);
  EXPECT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendBusy);
  EXPECT_EQ(c_.SendAndWait(Get(c_.NextCSeq()), 4), kSendBusy);
  EXPECT_EQ(c_.PostHeartbeat(VQCommandRequest().BuildOnline(c_.NextCSeq())), kSendBusy);

  ASSERT_TRUE(peer_.Send(0, BuildOkReply(1)));
  ASSERT_TRUE(ReceiveUntil(c_, [&] { return !Received().empty(); }));
  EXPECT_EQ(Received(), std::vector<std::string>{"response 3"});
  ASSERT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendOk);
  const auto second = peer_.WaitForMessage(1, 2000);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->message.CSeq(), 5);  // 2, 3 and 4 were taken by refused requests
  EXPECT_EQ(peer_.MessageCount(), 2u);
}

TEST_F(NetManageLoopbackThreads, AStaleRequestIsDroppedAfterSixtySeconds) {
  FakeClock clock;
  peer_.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
  ASSERT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendOk);
  clock.Advance(30);
  EXPECT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendBusy);
  clock.Advance(30);  // 60 s after sending: not more than 60
  EXPECT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendBusy);
  clock.Advance(1);
  EXPECT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendOk);
  ASSERT_TRUE(peer_.WaitForMessage(1, 2000));
  // The dropped request's late reply matches nothing.
  ASSERT_TRUE(peer_.Send(0, BuildOkReply(1) + BuildOkReply(4)));
  ASSERT_TRUE(DispatchedAtLeast(2));
  EXPECT_EQ(Received(), std::vector<std::string>{"response 3"});
}

TEST_F(NetManageLoopbackThreads, AfterSixtySilentSecondsAHostRequestGoesAndAHeartbeatStillWaits) {
  FakeClock clock;
  peer_.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
  peer_.SetOnlineMode(qwlpeer::OnlineMode::kIgnore);
  const auto beat = [&] { return c_.PostHeartbeat(VQCommandRequest().BuildOnline(c_.NextCSeq())); };
  ASSERT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendOk);
  clock.Advance(61);
  const int firstBeat = c_.NextCSeq();
  ASSERT_EQ(c_.PostHeartbeat(VQCommandRequest().BuildOnline(firstBeat)), kSendOk) << "the stale one dropped";
  EXPECT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendOk) << "nothing answered for 61 s";
  EXPECT_EQ(beat(), kSendBusy) << "a heartbeat waits for what is pending";
  EXPECT_EQ(c_.PendingCount(), 2u);

  // The server answers again: what it still owes holds the connection.
  peer_.SetOnlineMode(qwlpeer::OnlineMode::kOk);
  ASSERT_TRUE(peer_.Send(0, BuildOkReply(firstBeat)));
  ASSERT_TRUE(ReceiveUntil(c_, [&] { return Received() == std::vector<std::string>{"response 2"}; }));
  EXPECT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendBusy);
  EXPECT_EQ(beat(), kSendBusy);
}

TEST_F(NetManageLoopbackThreads, UnmatchedRepliesReachNoReceiver) {
  peer_.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
  ASSERT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 4), kSendOk);
  ASSERT_TRUE(peer_.Send(0, BuildOkReply(9)));
  ASSERT_TRUE(peer_.Send(0, qwlpeer::BuildErrorReply(0)));
  ASSERT_TRUE(DispatchedAtLeast(2));
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(c_.PostRequest(Get(c_.NextCSeq()), 3), kSendBusy);  // still pending
  ASSERT_TRUE(peer_.Send(0, qwlpeer::BuildErrorReply(1)));
  ASSERT_TRUE(DispatchedAtLeast(3));
  EXPECT_EQ(Received(), std::vector<std::string>{"error 4"});
}

// A message far larger than the receive buffer arrives whole, and once it is dispatched
// the connection keeps no more storage than an idle one needs.
TEST_F(NetManageLoopbackThreads, ABurstLeavesLittleStorageBehind) {
  std::string rows;
  while (rows.size() < (size_t{1} << 20)) rows += "<Terminal Id=\"" + std::to_string(rows.size()) + "\" />";
  const std::string big = BuildPush("SET", {{"Data", "TerminalList"}}, qwlpeer::XmlBody("<TerminalList>" + rows + "</TerminalList>"));
  const std::string small = BuildOkReply(1);
  ASSERT_TRUE(peer_.Send(0, small));
  ASSERT_TRUE(peer_.SendMerged(0, {big, small}));  // one frame: the reply reuses storage the push grew
  ASSERT_TRUE(DispatchedAtLeast(3));
  EXPECT_EQ(c_.Dispatched(), (std::vector<std::string>{small, big, small}));
  EXPECT_EQ(c_.BufferedBytes(), 0u);
  EXPECT_LE(c_.KeptBytes(), 4 * VQNetManage::kReceiveChunk);
}

// The server's close stops the connection as an error does, once what came before it was
// dispatched; a frame it cut short is dropped. A reset is a socket error.
TEST(NetManageServerGoneThreads, CloseAndResetStopTheConnection) {
  struct Case {
    const char* name;
    bool (TestPeer::*goAway)(size_t connection);
    VQStopReason reason;
    bool dispatchesWhatCameFirst;  // a reset may drop what the socket held
  };
  const Case cases[] = {
      {"close", &TestPeer::Close, VQStopReason::kClosedByServer, true},
      {"reset", &TestPeer::Reset, VQStopReason::kSocketError, false},
  };
  const std::string push = BuildPush("SET", {{"Data", "TerminalList"}}, qwlpeer::XmlBody("<TerminalList />"));
  for (const Case& gone : cases) {
    SCOPED_TRACE(gone.name);
    TestPeer peer;
    LoggingCentre c;
    ASSERT_TRUE(ConnectedTo(peer, c));
    ASSERT_TRUE(peer.Send(0, push));
    ASSERT_TRUE(peer.SendFrameHeader(0, 100, "cut short"));
    ASSERT_TRUE((peer.*gone.goAway)(0));
    EXPECT_TRUE(ReceiveUntil(c, [&] { return c.IsStopped(); }));
    EXPECT_EQ(c.GetStopReason(), gone.reason);
    EXPECT_EQ(c.BufferedBytes(), 0u);
    if (gone.dispatchesWhatCameFirst) {
      EXPECT_EQ(c.Dispatched(), std::vector<std::string>{push});
    }
  }
}

// Each hostile input stops the connection at once, and the connection holds no more than
// what one receive step reads.
TEST_F(NetManageLoopbackThreads, HostileInputStopsTheConnection) {
  struct Case {
    const char* name;
    std::function<bool(TestPeer&)> send;
    VQStopReason reason;
  };
  const std::vector<Case> cases = {
      {"frame length 0x7FFFFFF0", [](TestPeer& p) { return p.SendFrameHeader(0, 0x7FFFFFF0u, std::string(4096, 'x')); },
       VQStopReason::kFrameTooLong},
      {"70 KiB of header without a blank line", [](TestPeer& p) { return p.SendEndlessHeader(0, 70 << 10); },
       VQStopReason::kHeaderTooLong},
      {"ContextLength -1", [](TestPeer& p) { return p.SendContextLength(0, "-1"); },
       VQStopReason::kBodyLengthOutOfBounds},
      {"ContextLength 0x7FFFFFFF", [](TestPeer& p) { return p.SendContextLength(0, "2147483647"); },
       VQStopReason::kBodyLengthOutOfBounds},
  };
  for (const Case& hostile : cases) {
    SCOPED_TRACE(hostile.name);
    TestPeer peer;
    LoggingCentre c;
    ASSERT_TRUE(ConnectedTo(peer, c));
    ASSERT_TRUE(hostile.send(peer));
    EXPECT_TRUE(ReceiveUntil(c, [&] { return c.IsStopped(); }));
    EXPECT_EQ(c.GetStopReason(), hostile.reason);
    EXPECT_LT(c.BufferedBytes(), size_t{1} << 20);
    EXPECT_TRUE(c.Dispatched().empty());
  }
}

// The bytes on the wire, read by a bare listener: a 22-byte text goes out as its length
// in little-endian order and 22 payload bytes, the first 16 enciphered, the last 6 plain.
TEST(NetManageWire, TheOutgoingFrameOfATwentyTwoByteText) {
  uint16_t port = 0;
  const int listener = platform::TcpListenLoopback(&port);
  ASSERT_NE(listener, platform::kNoSocket);
  VQManageCenter c;
  ASSERT_EQ(c.SetServerAddress("127.0.0.1", port), 0);
  ASSERT_EQ(c.Connect(), 0);
  const int server = platform::AcceptConnection(listener, 2000);
  ASSERT_NE(server, platform::kNoSocket);

  const std::string text = "ONLINE QWL/1.0\r\nCSeq: ";  // 22 bytes
  ASSERT_EQ(text.size(), 22u);
  ASSERT_EQ(c.Send(text), 0);
  std::string wire;
  while (wire.size() < 26 && platform::WaitReadable(server, 2000) == 1) {
    char buffer[64];
    const long n = platform::ReceiveSome(server, buffer, sizeof buffer);
    if (n <= 0) break;
    wire.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_EQ(wire.size(), 26u);
  EXPECT_EQ(wire.substr(0, 4), std::string("\x16\x00\x00\x00", 4));
  EXPECT_EQ(wire.substr(4), reftea::Encipher(text, MC_TEST_CIPHER_KEY));
  EXPECT_NE(wire.substr(4, 16), text.substr(0, 16));
  EXPECT_EQ(wire.substr(20), text.substr(16));
  platform::CloseSocket(server);
  platform::CloseSocket(listener);
}

}  // namespace

namespace {

TEST(NetManageReplies, AnswersCarryTheRequestsCSeq) {
  uint16_t port = 0;
  const int listener = platform::TcpListenLoopback(&port);
  ASSERT_NE(listener, platform::kNoSocket);
  VQManageCenter c;
  ASSERT_EQ(c.SetServerAddress("127.0.0.1", port), 0);
  EXPECT_EQ(c.SendOkReply("SET QWL/1.0\r\nCSeq: 8\r\n\r\n"), -1);  // no socket yet
  ASSERT_EQ(c.Connect(), 0);
  const int server = platform::AcceptConnection(listener, 2000);
  ASSERT_NE(server, platform::kNoSocket);
  EXPECT_EQ(c.SendOkReply("SET QWL/1.0\r\nData: X\r\n\r\n"), -1);
  EXPECT_EQ(c.SendOkReply("SET QWL/1.0\r\nCSeq: 8\r\n\r\n"), 0);
  EXPECT_EQ(c.SendErrorReply("DELETE QWL/1.0\r\nCSeq: 9\r\n\r\n"), 0);

  qwlpeer::FrameReader reader(qwlpeer::FrameReader::Direction::kFromClient);
  std::vector<std::string> payloads;
  while (payloads.size() < 2 && platform::WaitReadable(server, 2000) == 1) {
    char buffer[256];
    const long n = platform::ReceiveSome(server, buffer, sizeof buffer);
    if (n <= 0) break;
    reader.Feed(buffer, static_cast<size_t>(n), &payloads);
  }
  EXPECT_EQ(payloads, (std::vector<std::string>{"QWL/1.0 200 OK\r\nCSeq: 8\r\n\r\n",
                                                "QWL/1.0 400 Error\r\nCSeq: 9\r\n\r\n"}));
  platform::CloseSocket(server);
  platform::CloseSocket(listener);
}

TEST(NetManageReplies, ScanToLeStopsAtLeOrTheLimit) {
  const char* text = "abcleX";
  int index = 0;
  ScanToLe(text, &index, 6);
  EXPECT_EQ(index, 3);
  index = 0;
  ScanToLe(text, &index, 3);
  EXPECT_EQ(index, 3);
  index = 0;
  ScanToLe("abcl", &index, 4);  // an "l" at the end is not followed by "e"
  EXPECT_EQ(index, 4);
}

}  // namespace
