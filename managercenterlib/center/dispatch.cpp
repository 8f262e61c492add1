// The dispatch of every received message: replies to their requests, pushes and
// deletions to the managers.
#include "center/manage_center.h"

#include <exception>

#include "net/mgr_msg.h"
#include "net/server_request.h"

void VQManageCenter::OnMessage(std::string_view message) {
  // A message that cannot be handled (memory ran out over a huge body) is dropped; the
  // run loop, and the centre, go on with the next one.
  try {
    Dispatch(message);
  } catch (const std::exception&) {
  }
}

void VQManageCenter::Dispatch(std::string_view message) {
  VQServerRequest& parser = GetParser();
  parser.Parse(message);
  switch (GetMessageKind(message)) {
    case VQMessageKind::OkReply:
      OnReply(parser.GetCSeq(), true);
      break;
    case VQMessageKind::ErrorReply:
      OnReply(parser.GetCSeq(), false);
      break;
    case VQMessageKind::Set:
      if (parser.GetData().empty()) {
        DispatchPushData(parser.GetBody());
      } else {
        DispatchPush(parser.GetData(), parser.GetBody());
      }
      break;
    case VQMessageKind::Delete:
      DispatchDelete(parser.GetType(), parser.GetId());
      break;
    case VQMessageKind::None:
      break;
  }
}

void VQManageCenter::OnReplyForCode(int code, bool ok) {
  if (ok) {
    DispatchResponse(code);
  } else {
    DispatchError(code);
  }
  // Every matched reply ends the wait of its request, whether or not a receiver owns it.
  VQMgrMsg::GetInstance()->SetReply(ok, true);
}

VQBaseMgr* VQManageCenter::CurrentReceiver() const {
  if (current_ == login_.get()) return login_.get();
  if (current_ == online_.get()) return online_.get();
  return nullptr;
}

void VQManageCenter::DispatchResponse(int code) {
  const std::string& body = GetParser().GetBody();
  if (VQBaseMgr* handler = CurrentReceiver()) handler->OnResponse(code, body);
  managers_.ForEach([&](VQBaseMgr& manager) { manager.OnResponse(code, body); });
}

void VQManageCenter::DispatchError(int code) {
  if (VQBaseMgr* handler = CurrentReceiver()) handler->OnError(code);
  managers_.ForEach([&](VQBaseMgr& manager) { manager.OnError(code); });
}

void VQManageCenter::DispatchPush(const std::string& data, const std::string& body) {
  managers_.ForEach([&](VQBaseMgr& manager) { manager.OnPush(data, body); });
}

void VQManageCenter::DispatchPushData(const std::string& body) {
  managers_.ForEach([&](VQBaseMgr& manager) { manager.OnPushData(body); });
}

void VQManageCenter::DispatchDelete(const std::string& type, int id) {
  managers_.ForEach([&](VQBaseMgr& manager) { manager.OnDelete(type, id); });
}
