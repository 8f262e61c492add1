// The run thread of a centre, its run loop, and the dispatch of every received message.
#include "center/manage_center.h"

#include <exception>

#include "net/handle_registry.h"
#include "net/mgr_msg.h"
#include "net/server_request.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// The sleep at the end of every turn of the run loop.
constexpr unsigned kTurnSleepMs = 10;

}  // namespace

int VQManageCenter::BeginRunThread() {
  if (runStarted_.exchange(true)) return -1;  // one run thread owns and deletes a centre
  if (!platform::StartDetachedThread(&VQManageCenter::RunThreadBody, this)) {
    runStarted_ = false;
    return -1;
  }
  return 0;
}

void VQManageCenter::RunThreadBody(void* raw) {
  auto* centre = static_cast<VQManageCenter*>(raw);
  centre->Run();
  // From here on the exports answer the handle as unregistered; a call that is still
  // inside the centre finishes first.
  VQHandleRegistry::GetInstance()->CloseAndWaitForHolds(centre);
  delete centre;
}

void VQManageCenter::Start() {
  SetStatus(kStatusConnecting);
  current_ = init_.get();
  login_->Restart();
}

void VQManageCenter::Close() {
  SetStatus(kStatusStopped);
  CloseSocket();
}

void VQManageCenter::Turn() {
  current_->Tick();
  ReceiveAndDispatch();
}

void VQManageCenter::Run() {
  Start();
  while (!IsStopped()) {
    Turn();
    platform::SleepMs(kTurnSleepMs);
  }
  Close();
  // Cleared by a stop that the host asked for, so it runs only after a stop of our own.
  if (VQRunEndedCallback callback = GetRunEndedCallback()) callback();
}

void VQManageCenter::OnMessage(const std::string& message) {
  // A message that cannot be handled (memory ran out over a huge body) is dropped; the
  // run loop, and the centre, go on with the next one.
  try {
    Dispatch(message);
  } catch (const std::exception&) {
  }
}

void VQManageCenter::Dispatch(const std::string& message) {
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
