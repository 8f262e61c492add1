// The dispatch of every received message: replies to their requests, pushes and
// deletions to the managers that take them.
#include "center/manage_center.h"

#include <exception>
#include <optional>

#include "managers/msg_check.h"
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
      DispatchPush(parser.GetData(), parser.GetBody());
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
  // Every matched reply ends the wait of its request, whether or not a receiver owns it;
  // a receiver that found the reply wanting has already said so.
  if (!VQMgrMsg::GetInstance()->IsReplyArrived()) VQMgrMsg::GetInstance()->SetReply(ok, true);
}

VQBaseMgr* VQManageCenter::CurrentReceiver() const {
  if (current_ == login_.get()) return login_.get();
  if (current_ == online_.get()) return online_.get();
  return nullptr;
}

void VQManageCenter::DispatchResponse(int code) {
  VQBaseMgr* handler = CurrentReceiver();
  VQBaseMgr* owner = managers_.OwnerOf(code);
  if (!handler && !owner) return;  // nobody reads the body
  // The login reply may carry the user's password: the login handler reads it from the
  // text, so that no parser's copy of it is left behind in freed memory.
  std::optional<VQParsedBody> reply;
  if (code == kLoginRequestCode) {
    reply.emplace(GetParser().GetBody(), VQParsedBody::TextOnly{});
  } else {
    reply.emplace(GetParser().GetBody());
  }
  if (handler) handler->OnResponse(code, *reply);
  if (owner) owner->OnResponse(code, *reply);
}

void VQManageCenter::DispatchError(int code) {
  if (VQBaseMgr* handler = CurrentReceiver()) handler->OnError(code);
  if (VQBaseMgr* owner = managers_.OwnerOf(code)) owner->OnError(code);
}

void VQManageCenter::DispatchPush(const std::string& data, const std::string& body) {
  const VQParsedBody push(body, data);
  managers_.ForEachTakingPush(push.Get().root, data, [&](VQBaseMgr& manager) { manager.OnPush(push); });
}

void VQManageCenter::DispatchDelete(const std::string& type, int id) {
  managers_.ForEachTakingDeletion(type, [&](VQBaseMgr& manager) { manager.OnDelete(id); });
}
