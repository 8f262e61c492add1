// A test stand-in for the manage centre's fan-out: hands one message to a list of
// receivers in order, each event to every receiver, as the centre's dispatch does.
#pragma once

#include <string>
#include <vector>

#include "net/base_mgr.h"
#include "net/net_types.h"

class TestFanout {
 public:
  TestFanout() = default;
  explicit TestFanout(std::vector<VQBaseMgr*> receivers) : receivers_(std::move(receivers)) {}
  void Add(VQBaseMgr* receiver) { receivers_.push_back(receiver); }

  // What the waiter of one matched reply learns.
  struct ReplyOutcome {
    bool signalledByReceiver;  // a receiver set the reply slot during the fan-out
    VQSendResult result;       // what the waiting request returns
  };

  // A matched "QWL/1.0 200 OK" (ok) or "QWL/1.0 400 Error" reply to a request of `code`:
  // OnResponse or OnError of every receiver; the reply then releases its waiter, with the
  // outcome a receiver reported, else with the reply's own.
  ReplyOutcome Reply(int code, bool ok, const std::string& body = std::string());
  // A "SET" push: OnPush with a Data header, OnPushData without.
  void Push(const std::string& data, const std::string& body);
  void PushData(const std::string& body) { Push(std::string(), body); }
  // A "DELETE" push (id -1 when it had none).
  void Delete(const std::string& type, int id);

 private:
  std::vector<VQBaseMgr*> receivers_;
};

// The protocol's XML declaration followed by `element`.
std::string XmlBody(const std::string& element);
