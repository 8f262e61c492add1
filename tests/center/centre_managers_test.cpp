// The dispatch of a running centre to the managers of its table: replies to the owner of
// their code, pushes to the takers of their root or Data name, deletions to the takers of
// their Type; and a host of the C interface that receives the terminals that the server
// sends, as a list reply, as a push and as a deletion, on the run thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "managercenter.h"
#include "managers/terminal_manage.h"
#include "net/command_request.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/lock.h"
#include "support/callback_log.h"
#include "support/fake_clock.h"

namespace {

using centretest::CentreOf;
using centretest::ManagerLog;
using centretest::RecorderTakes;
using centretest::RecordingManager;
using centretest::RecordingTable;
using centretest::WaitFor;
using Log = CallbackLog<VQTerminal>;

// --- Dispatch to the takers ---

// Every deletion of this Type reaches the last position only: a barrier behind the
// messages of a test, which are dispatched in arrival order.
constexpr char kBarrierTag[] = "END";
constexpr int kBarrierAt = kManagerCount - 1;
constexpr int kLoginCodeOwner = 9;

// Logs the centre's status with every reply.
class StatusRecorder : public RecordingManager {
 public:
  StatusRecorder(int index, VQManageCenter& centre) : RecordingManager(index, centre), centre_(centre) {}
  void OnResponse(int code, const VQReceived& reply) override {
    ManagerLog().Add("status " + std::to_string(centre_.GetStatus()));
    RecordingManager::OnResponse(code, reply);
  }

 private:
  VQManageCenter& centre_;
};

class CentreDispatchThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Listening());
    table_ = std::make_unique<RecordingTable>(
        std::initializer_list<std::pair<int, VQManagerFactory>>{
            {kLoginCodeOwner, &centretest::MakeRecorder<kLoginCodeOwner, StatusRecorder>}},
        std::map<int, RecorderTakes>{
            {3, {{40}, {kVQMsgTerminalList}, {}, "FR"}},
            {8, {{}, {kVQMsgTerminalList, kVQMsgMicList}, {"Task"}, "FR"}},
            {kLoginCodeOwner, {{kLoginRequestCode}, {}, {}, "LOGIN"}},
            {17, {{}, {}, {"Task", "Seek"}, "fr"}},
            {20, {{41}, {kVQMsgNone}, {}, ""}},
            {kBarrierAt, {{}, {}, {}, kBarrierTag}},
        });
    h_ = centretest::NewCentreFor(peer_);
    ASSERT_NE(h_, nullptr);
    ManagerLog().Clear();
    ASSERT_EQ(runSystem(h_), 0);
    ASSERT_TRUE(peer_.WaitForConnections(1, 5000));  // the clock stands still: no heartbeat
    ASSERT_TRUE(WaitFor([&] { return getSystemStauts(h_) == 2; }));
    ASSERT_TRUE(WaitFor([] { return !ManagerLog().Matching(std::to_string(kLoginCodeOwner) + " response").empty(); }));
    loginEvents_ = LoggedUpToTheBarrier();
  }
  void TearDown() override {
    if (h_) {
      stopRunSystem(h_);
      EXPECT_TRUE(centretest::WaitUntilGone(h_));
    }
    table_.reset();
  }

  // What the managers logged up to the barrier, without the barrier's own events.
  std::vector<std::string> LoggedUpToTheBarrier() {
    const std::string barrier = std::to_string(kBarrierAt) + " ";
    EXPECT_TRUE(peer_.Send(0, qwlpeer::BuildPush("DELETE", {{"Type", kBarrierTag}, {"Id", "0"}})));
    EXPECT_TRUE(WaitFor([&] { return !ManagerLog().Matching(barrier + "deleted").empty(); }));
    std::vector<std::string> events;
    for (const std::string& e : ManagerLog().Events()) {
      if (e.compare(0, barrier.size(), barrier) != 0) events.push_back(e);
    }
    ManagerLog().Clear();
    return events;
  }

  // A synchronous request of `code` that the peer answers with `ok` and `body`.
  int Request(int code, bool ok, const std::string& body) {
    peer_.SetRequestHandler([ok, body](const qwlpeer::Received& request) {
      const int cseq = request.message.CSeq();
      return std::vector<std::string>{ok ? qwlpeer::BuildOkReply(cseq, {}, body)
                                         : qwlpeer::BuildErrorReply(cseq, {}, body)};
    });
    VQManageCenter* centre = CentreOf(h_);
    return centre->SendAndWait(VQCommandRequest().BuildGet(centre->NextCSeq(), "Test"), code);
  }

  FakeClock clock_;
  qwlpeer::TestPeer peer_;
  std::unique_ptr<RecordingTable> table_;
  VQCenterHandle h_ = nullptr;
  std::vector<std::string> loginEvents_;  // what the managers logged until online
};

TEST_F(CentreDispatchThreads, AReplyReachesTheCurrentHandlerThenTheOwnerOfItsCodeOnly) {
  // The login handler had made the centre online before the owner of code 1 heard of it.
  EXPECT_EQ(loginEvents_, (std::vector<std::string>{"status 2", std::to_string(kLoginCodeOwner) + " response 1"}));

  const std::string body = qwlpeer::XmlBody("<TerminalList />");
  EXPECT_EQ(Request(40, true, body), kSendOk);
  EXPECT_EQ(Request(41, false, body), kSendErrorReply);
  EXPECT_EQ(Request(42, true, body), kSendOk);  // nobody owns it
  EXPECT_EQ(LoggedUpToTheBarrier(), (std::vector<std::string>{"3 response 40 " + body, "20 error 41"}));

  ASSERT_TRUE(peer_.Send(0, qwlpeer::BuildOkReply(999, {}, body)));  // no request of its CSeq
  EXPECT_EQ(LoggedUpToTheBarrier(), std::vector<std::string>{});
}

TEST_F(CentreDispatchThreads, APushReachesTheTakersOfItsRootOrDataInTableOrder) {
  struct Case {
    const char* data;
    const char* element;
    std::vector<std::string> receivers;  // "<position> push" or "<position> pushdata"
  } cases[] = {
      {"Terminal", "<TerminalList />", {"3 push", "8 push"}},
      {"", "<TerminalList />", {"3 pushdata", "8 pushdata"}},
      {"", "<MicList />", {"8 pushdata"}},
      {"Task", "<MicList />", {"8 push", "17 push"}},  // 8 once, though it takes both
      {"Seek", "<Unknown />", {"17 push", "20 push"}},
      {"", "<Unknown />", {"20 pushdata"}},
      {"seek", "<CapList />", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " " + c.element);
    const std::string body = qwlpeer::XmlBody(c.element);
    qwlpeer::Headers headers;
    if (*c.data) headers.emplace_back("Data", c.data);
    ASSERT_TRUE(peer_.Send(0, qwlpeer::BuildPush("SET", headers, body)));
    std::vector<std::string> expected;
    const std::string data = *c.data ? " " + std::string(c.data) : "";
    for (const std::string& receiver : c.receivers) expected.push_back(receiver + data + " " + body);
    EXPECT_EQ(LoggedUpToTheBarrier(), expected);
  }
}

TEST_F(CentreDispatchThreads, ADeletionReachesTheTakersOfItsTypeByteForByte) {
  struct Case {
    qwlpeer::Headers headers;
    std::vector<int> receivers;
    const char* id;
  } cases[] = {
      {{{"Type", "FR"}, {"Id", "12"}}, {3, 8}, "12"},
      {{{"Type", "fr"}, {"Id", "12"}}, {17}, "12"},
      {{{"Type", "FR"}}, {3, 8}, "-1"},
      {{{"Type", "FR "}, {"Id", "1"}}, {}, "1"},
      {{{"Type", "LOGIN"}, {"Id", "5"}}, {kLoginCodeOwner}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers[0].second + " " + c.id);
    ASSERT_TRUE(peer_.Send(0, qwlpeer::BuildPush("DELETE", c.headers)));
    std::vector<std::string> expected;
    for (int at : c.receivers) {
      const std::string position = std::to_string(at);
      expected.push_back(position + " delete " + c.headers[0].second + " " + c.id);
      expected.push_back(position + " deleted " + c.id);
    }
    EXPECT_EQ(LoggedUpToTheBarrier(), expected);
  }

  // Without a Type: every manager with an empty tag.
  ASSERT_TRUE(peer_.Send(0, qwlpeer::BuildPush("DELETE", {{"Id", "3"}})));
  std::vector<std::string> expected;
  for (int at : {0, 1, 2, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24}) {
    expected.push_back(std::to_string(at) + " delete  3");
    expected.push_back(std::to_string(at) + " deleted 3");
  }
  EXPECT_EQ(LoggedUpToTheBarrier(), expected);
}

// --- A host of the C interface ---

// The thread of the last callback.
std::atomic<uint32_t> g_callbackThread{0};

void VQ_CALLBACK OnList(const VQTerminal* records, int count) {
  g_callbackThread = platform::CurrentThreadId();
  Log::List(records, count);
}
void VQ_CALLBACK OnPushed(const VQTerminal* record) {
  g_callbackThread = platform::CurrentThreadId();
  Log::One(record);
}

// The deletions logged so far; the calls logged before them are visible once it counts them.
size_t DeletionsLogged() {
  std::lock_guard<std::mutex> hold(Log::mutex);
  return Log::deleted.size();
}

TEST(CentreManagersThreads, TerminalsReachTheHostCallbacksOnTheRunThread) {
  FakeClock clock;
  qwlpeer::TestPeer peer;
  ASSERT_TRUE(peer.Listening());
  const std::string list =
      qwlpeer::XmlBody(R"(<TerminalList><Terminal id="7" name="Hall" /><Terminal id="8" /></TerminalList>)");
  peer.SetRequestHandler([list](const qwlpeer::Received& request) {
    return std::vector<std::string>{qwlpeer::BuildOkReply(request.message.CSeq(), {}, list)};
  });

  VQCenterHandle h = centretest::NewCentreFor(peer);
  ASSERT_NE(h, nullptr);
  // Stopped and gone before the peer and the clock go, also when an assertion fails.
  struct StopAtEnd {
    VQCenterHandle h;
    ~StopAtEnd() {
      EXPECT_EQ(stopRunSystem(h), 0);
      EXPECT_TRUE(centretest::WaitUntilGone(h));
    }
  } stopAtEnd{h};
  VQManageCenter* centre = CentreOf(h);
  VQTerminalManage* terminals = centre->Managers().Get<VQTerminalManage>(kTerminalManage);
  ASSERT_NE(terminals, nullptr);
  Log::Reset();
  terminals->SetCallbacks(&OnList, &Log::Deleted, &OnPushed);
  ASSERT_EQ(runSystem(h), 0);
  ASSERT_TRUE(peer.WaitForConnections(1, 5000));
  ASSERT_TRUE(WaitFor([h] { return getSystemStauts(h) == 2; }));

  // The host's list request returns once the list callback has run.
  const int cseq = centre->NextCSeq();
  ASSERT_EQ(centre->SendAndWait(VQTerminalManage::BuildGetListRequest(cseq), VQTerminalManage::kListCode), 0);
  const auto get = peer.WaitForMethod("GET", 2000);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->message.raw, "GET QWL/1.0\r\nCSeq: " + std::to_string(cseq) + "\r\nData: TerminalList\r\n\r\n");
  ASSERT_EQ(Log::lists.size(), 1u);
  ASSERT_EQ(Log::lists[0].records.size(), 2u);
  EXPECT_EQ(Log::lists[0].records[0].head.id, 7);
  EXPECT_STREQ(Log::lists[0].records[0].head.name, "Hall");
  EXPECT_EQ(Log::lists[0].records[1].head.id, 8);
  EXPECT_NE(g_callbackThread.load(), platform::CurrentThreadId());

  // A pushed list reaches the pushed callback once per terminal, a deletion the deleted one.
  ASSERT_TRUE(peer.Send(0, qwlpeer::BuildPush("SET", {{"Data", "TerminalList"}}, list)));
  ASSERT_TRUE(peer.Send(0, qwlpeer::BuildPush("DELETE", {{"Type", "01"}, {"Id", "8"}})));
  ASSERT_TRUE(WaitFor([] { return DeletionsLogged() == 1; }));
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[0].head.id, 7);
  EXPECT_EQ(Log::ones[1].head.id, 8);
  EXPECT_EQ(Log::deleted, std::vector<int>{8});
  EXPECT_NE(g_callbackThread.load(), platform::CurrentThreadId());
}

}  // namespace
