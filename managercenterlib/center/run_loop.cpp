// The run thread of a centre and its run loop.
#include "center/manage_center.h"

#include <climits>

#include "media/client_task_mgr.h"
#include "net/handle_registry.h"
#include "platform/clock.h"
#include "platform/thread.h"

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
  MarkRunThread();
  SetStatus(kStatusConnecting);
  current_ = init_.get();
  login_->Restart();
}

void VQManageCenter::Close() {
  SetStatus(kStatusStopped);
  CloseSocket();
  // A host control that steps through the client task's files holds the centre; its
  // stream's stop ends the walk, so that the wait for the host's calls stays short.
  if (auto* tasks = managers_.Get<VQClientTaskMgr>(VQClientTaskMgr::kTableIndex)) tasks->StopSessions();
}

int VQManageCenter::MsUntilNextRule() const {
  return platform::MsUntilSecond(current_->NextDueSecond(), INT_MAX);
}

void VQManageCenter::Turn(int maxWaitMs) {
  current_->Tick();
  if (IsStopped()) return;
  const int untilRule = MsUntilNextRule();
  WaitForInput(maxWaitMs < 0 ? untilRule : std::min(maxWaitMs, untilRule));
  ReceiveAndDispatch();
}

void VQManageCenter::Run() {
  Start();
  while (!IsStopped()) Turn(-1);
  Close();
  // Cleared by a stop that the host asked for, so it runs only after a stop of our own.
  if (VQRunEndedCallback callback = GetRunEndedCallback()) callback();
}
