// A centre online against the test peer on a fake clock that records the code of every
// reply it matches, for the tests of the request methods, the setters and the data
// exports. The peer answers nothing by itself: a test answers each request it wants
// answered (Answer, or AnswerAll for a scripted reply to every request).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "center/manage_center.h"
#include "peer/test_peer.h"
#include "net/command_request.h"
#include "peer/qwl_wire.h"
#include "support/fake_clock.h"

namespace centretest {

// The codes of the replies a centre matched, in order; it outlives the centre.
class CodeLog {
 public:
  void Add(int code) {
    std::lock_guard<std::mutex> hold(mutex_);
    codes_.push_back(code);
  }
  std::vector<int> Codes() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return codes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> codes_;
};

class CodeRecordingCentre : public VQManageCenter {
 public:
  explicit CodeRecordingCentre(std::shared_ptr<CodeLog> log) : log_(std::move(log)) {}
  // Logged once the reply's dispatch is over: its callbacks have run by then.
  void OnReplyForCode(int code, bool ok) override {
    VQManageCenter::OnReplyForCode(code, ok);
    log_->Add(code);
  }

 private:
  std::shared_ptr<CodeLog> log_;
};

// What the peer answers to a request: the frames to send (none: no answer).
using Answerer = std::function<std::vector<std::string>(const qwlpeer::Message& request)>;

class RequestRoad {
 public:
  RequestRoad();
  ~RequestRoad();
  RequestRoad(const RequestRoad&) = delete;
  RequestRoad& operator=(const RequestRoad&) = delete;

  bool IsOnline() const { return online_; }
  VQManageCenter& Centre() const { return *centre_; }
  VQCenterHandle Handle() const { return handle_; }
  qwlpeer::TestPeer& Peer() { return peer_; }

  // From now on every request is answered by `answer` (null: none is).
  void AnswerAll(Answerer answer);
  // Every request answered with "200 OK" (or "400 Error") and `body`.
  void AnswerAllWith(bool ok, const std::string& body = std::string());
  // Sends "200 OK" (or "400 Error") with `body` for the request of `cseq`.
  bool Answer(int cseq, bool ok = true, const std::string& body = std::string());

  // The requests the peer received, LOGIN and ONLINE left out.
  std::vector<qwlpeer::Message> Requests() const;
  // Waits until the peer holds `count` requests (real time): the last of them.
  bool WaitForRequests(size_t count, qwlpeer::Message* last = nullptr, int timeoutMs = 5000) const;
  // The codes of the replies matched so far.
  std::vector<int> Codes() const { return log_->Codes(); }
  bool WaitForCodes(size_t count, int timeoutMs = 5000) const {
    return WaitFor([&] { return log_->Codes().size() >= count; }, timeoutMs);
  }

 private:
  FakeClock clock_;
  qwlpeer::TestPeer peer_;
  std::shared_ptr<CodeLog> log_ = std::make_shared<CodeLog>();
  std::shared_ptr<std::mutex> answerMutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<Answerer> answer_ = std::make_shared<Answerer>();
  CodeRecordingCentre* centre_ = nullptr;  // its run thread deletes it
  VQCenterHandle handle_ = nullptr;
  bool online_ = false;
};

// A test with the centre online.
class RequestRoadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(road_.IsOnline()); }
  RequestRoad road_;
};

inline bool IsConnectionMessage(const qwlpeer::Message& message) {
  const std::string method = message.Method();
  return method == "LOGIN" || method == "ONLINE";
}

inline RequestRoad::RequestRoad() {
  if (!peer_.Listening()) return;
  peer_.SetRequestHandler([mutex = answerMutex_, answer = answer_](const qwlpeer::Received& request) {
    std::lock_guard<std::mutex> hold(*mutex);
    return *answer ? (*answer)(request.message) : std::vector<std::string>();
  });
  centre_ = new CodeRecordingCentre(log_);
  handle_ = HandleOf(*centre_);
  centre_->SetServerAddress(peer_.Host(), peer_.Port());
  centre_->SetUserAndPassword("admin", "123456");
  if (centre_->BeginRunThread() != 0) {
    delete centre_;  // never ran: nothing else deletes it
    centre_ = nullptr;
    return;
  }
  online_ = peer_.WaitForConnections(1, 5000) && WaitFor([this] { return centre_->GetStatus() == kStatusOnline; });
}

inline RequestRoad::~RequestRoad() {
  if (!centre_) return;
  stopRunSystem(handle_);
  EXPECT_TRUE(WaitUntilGone(handle_));
}

inline void RequestRoad::AnswerAll(Answerer answer) {
  std::lock_guard<std::mutex> hold(*answerMutex_);
  *answer_ = std::move(answer);
}

inline void RequestRoad::AnswerAllWith(bool ok, const std::string& body) {
  AnswerAll([ok, body](const qwlpeer::Message& request) {
    const int cseq = request.CSeq();
    return std::vector<std::string>{ok ? qwlpeer::BuildOkReply(cseq, {}, body)
                                       : qwlpeer::BuildErrorReply(cseq, {}, body)};
  });
}

inline bool RequestRoad::Answer(int cseq, bool ok, const std::string& body) {
  return peer_.Send(0, ok ? qwlpeer::BuildOkReply(cseq, {}, body) : qwlpeer::BuildErrorReply(cseq, {}, body));
}

inline std::vector<qwlpeer::Message> RequestRoad::Requests() const {
  std::vector<qwlpeer::Message> requests;
  for (const qwlpeer::Received& received : peer_.Messages()) {
    if (!IsConnectionMessage(received.message)) requests.push_back(received.message);
  }
  return requests;
}

inline bool RequestRoad::WaitForRequests(size_t count, qwlpeer::Message* last, int timeoutMs) const {
  std::vector<qwlpeer::Message> requests;
  const bool arrived = WaitFor(
      [&] {
        requests = Requests();
        return requests.size() >= count;
      },
      timeoutMs);
  if (arrived && last) *last = requests[count - 1];
  return arrived;
}


}  // namespace centretest
