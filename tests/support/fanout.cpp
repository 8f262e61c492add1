/*
 * Passes replies, pushes and deletions to the receivers by direct calls on the caller's thread,
 * without a socket or a wait.
 */
#include "support/fanout.h"

#include "net/command_request.h"
#include "net/mgr_msg.h"

TestFanout::ReplyOutcome TestFanout::Reply(int code, bool ok, const std::string& body) {
  // Has to exist before the receivers run, since their reports are read from it afterwards.
  VQMgrMsg::DispatchScope scope;
  for (VQBaseMgr* receiver : receivers_) {
    if (ok)
      receiver->OnResponse(code, body);
    else
      receiver->OnError(code);
  }
  // A receiver's report outranks the status: a 200 reply reported as failed gives kSendErrorReply.
  const bool replyOk = scope.Arrived() ? scope.Ok() : ok;
  return {scope.Arrived(), replyOk ? kSendOk : kSendErrorReply};
}

void TestFanout::Push(const std::string& data, const std::string& body) {
  for (VQBaseMgr* receiver : receivers_) {
    if (data.empty())
      receiver->OnPushData(body);
    else
      receiver->OnPush(data, body);
  }
}

void TestFanout::Delete(const std::string& type, int id) {
  for (VQBaseMgr* receiver : receivers_) receiver->OnDelete(type, id);
}

std::string XmlBody(const std::string& element) { return VQCommandRequest::kXmlDeclaration + element; }
