// A host of the C interface and a manager of the centre's table: a centre made by
// initNetSystem and run by runSystem hands the terminals that the server sends, as a list
// reply, as a push and as a deletion, to the host's callbacks on its run thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "managercenter.h"
#include "managers/terminal_manage.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/lock.h"
#include "support/callback_log.h"
#include "support/fake_clock.h"

namespace {

using centretest::CentreOf;
using centretest::WaitFor;
using Log = CallbackLog<VQTerminal>;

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
