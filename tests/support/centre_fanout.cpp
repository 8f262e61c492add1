/*
 * Turns the centre's asynchronous dispatch into blocking calls. Reply is the base: it installs the
 * peer's answer, then sends a request and waits for it. Push and Delete send their message first
 * and then run Barrier, itself a Reply. A failed start leaves online_ false, which Reply checks
 * before it touches centre_.
 */
#include "support/centre_fanout.h"

#include <gtest/gtest.h>

#include <vector>

#include "center/centre_test_util.h"
#include "net/command_request.h"
#include "peer/qwl_wire.h"

namespace {

// No receiver owns replies of this code.
constexpr int kBarrierCode = 0;

}  // namespace

CentreFanout::CentreFanout() {
  if (!peer_.Listening()) return;
  centre_ = new VQManageCenter();
  centre_->SetServerAddress(peer_.Host(), peer_.Port());
  centre_->SetUserAndPassword("admin", "123456");
  if (centre_->BeginRunThread() != 0) {
    delete centre_;  // never ran: nothing else deletes it
    centre_ = nullptr;
    return;
  }
  // The first LOGIN goes out once connected; the clock stands still, so no heartbeat
  // makes the connection busy.
  if (!peer_.WaitForConnections(1, 5000)) return;
  online_ = centretest::WaitFor([this] { return centre_->GetStatus() == kStatusOnline; });
}

CentreFanout::~CentreFanout() {
  if (!centre_) return;
  // The centre now belongs to its run thread, which deletes it. The wait has to end here, because
  // peer_ and clock_ are destroyed right after this body.
  stopRunSystem(centre_);
  EXPECT_TRUE(centretest::WaitUntilGone(centre_));
}

int CentreFanout::Reply(int code, bool ok, const std::string& body, VQReplyCarried* carried, int namedId) {
  if (!online_) return kSendFailed;
  // Installed before the request goes out. The handler copies ok and body, so it stays valid after
  // this call, and it echoes the request's CSeq so that the reply matches its waiter.
  peer_.SetRequestHandler([ok, body](const qwlpeer::Received& request) {
    const int cseq = request.message.CSeq();
    return std::vector<std::string>{ok ? qwlpeer::BuildOkReply(cseq, {}, body)
                                       : qwlpeer::BuildErrorReply(cseq, {}, body)};
  });
  return centre_->SendAndWait(VQCommandRequest().BuildGet(centre_->NextCSeq(), "Test"), code, carried, namedId);
}

void CentreFanout::Barrier() { EXPECT_EQ(Reply(kBarrierCode, true), kSendOk) << "the barrier request failed"; }

void CentreFanout::Push(const std::string& data, const std::string& body) {
  qwlpeer::Headers headers;
  if (!data.empty()) headers.emplace_back("Data", data);
  EXPECT_TRUE(peer_.Send(0, qwlpeer::BuildPush("SET", headers, body)));
  Barrier();
}

void CentreFanout::Delete(const std::string& type, int id) {
  EXPECT_TRUE(peer_.Send(0, qwlpeer::BuildPush("DELETE", {{"Type", type}, {"Id", std::to_string(id)}})));
  Barrier();
}
