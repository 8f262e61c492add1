// A manage centre online against the test peer on a fake clock, for tests that drive the
// managers of its table through the centre's own dispatch: every reply, push and deletion
// travels from the peer over the socket, through the run loop and the dispatch to the
// managers that take it, and reaches the host callbacks on the run thread.
//
// Each operation returns once the centre has dispatched what it caused, so a test reads
// what its callbacks received without waiting: a reply answers a synchronous request,
// which returns only after the whole dispatch of its reply; a push or deletion is followed
// by such a request as a barrier, since messages are dispatched in arrival order.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "center/manage_center.h"
#include "peer/test_peer.h"
#include "support/fake_clock.h"

class CentreFanout {
 public:
  // Runs a centre with the real manager table and waits (a few seconds at most, in real
  // time) until its login is accepted.
  CentreFanout();
  // Stops the centre, waits until its run thread has deleted it, and restores the clock.
  ~CentreFanout();
  CentreFanout(const CentreFanout&) = delete;
  CentreFanout& operator=(const CentreFanout&) = delete;

  // False when the centre did not come online; the operations then give kSendFailed.
  bool IsOnline() const { return online_; }

  // The centre's own manager of that class, at its position in the table.
  template <class M>
  M& Manager() const {
    M* manager = centre_ ? centre_->Managers().Get<M>(M::kTableIndex) : nullptr;
    if (!manager) throw std::logic_error("the centre's table holds no such manager");
    return *manager;
  }

  // A synchronous request of `code`, answered by the peer with "QWL/1.0 200 OK" (ok) or
  // "QWL/1.0 400 Error" and `body`: what the request returns (kSendOk, kSendErrorReply).
  // `carried` gets what the reply carried back to the request (an added id, a name);
  // `namedId` is the id of the record the request names (a delete's; 0: none).
  int Reply(int code, bool ok, const std::string& body = std::string(), VQReplyCarried* carried = nullptr,
            int namedId = 0);
  // A "200 OK" reply with `body` to a synchronous request of `code` that names `namedId`.
  int ReplyNaming(int code, int namedId, const std::string& body = std::string()) {
    return Reply(code, true, body, nullptr, namedId);
  }
  // What a "200 OK" reply with `body` to a synchronous request of `code` carried back.
  VQReplyCarried Carried(int code, const std::string& body = std::string()) {
    VQReplyCarried carried;
    EXPECT_EQ(Reply(code, true, body, &carried), kSendOk);
    return carried;
  }
  // A "SET" push from the peer, with a Data header when `data` is not empty.
  void Push(const std::string& data, const std::string& body);
  void PushData(const std::string& body) { Push(std::string(), body); }
  // A "DELETE" push from the peer with its Type and Id.
  void Delete(const std::string& type, int id);

 private:
  // A request whose code no receiver owns, answered 200: everything the peer sent before
  // its reply has been dispatched when it returns.
  void Barrier();

  FakeClock clock_;
  qwlpeer::TestPeer peer_;
  VQManageCenter* centre_ = nullptr;  // its run thread deletes it
  bool online_ = false;
};

// A test of one manager of the centre's table: the centre online, the manager at hand.
template <class M>
class CentreManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fanout_.IsOnline()); }

  CentreFanout fanout_;
  M& manager_ = fanout_.Manager<M>();
};

// The same for a manager that tells a record it was asked for (the one-record callback)
// apart from one the server pushed: the list, one, deleted and pushed callbacks of `List`,
// `Log` and `Pushed` are set, and the logs emptied, before each test.
template <class M, class Log, class Pushed, class List = Log>
class OneAndPushedManagerTest : public CentreManagerTest<M> {
 protected:
  void SetUp() override {
    CentreManagerTest<M>::SetUp();
    Log::Reset();
    Pushed::Reset();
    this->manager_.SetCallbacks(&List::List, &Log::One, &Log::Deleted, &Pushed::One);
  }
};

// A request text's header `head` (up to its last header line), framed with `body`.
inline std::string Framed(const std::string& head, const std::string& body) {
  return head + "ContextLength: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
