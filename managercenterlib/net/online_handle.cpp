/*
 * Sends a heartbeat when its deadline passes and keeps two separate signs of health: the run of
 * failed sends and the time of the last accepted reply. A successful send clears only the first;
 * OnResponse renews the second.
 */
#include "net/online_handle.h"

#include <algorithm>

#include "net/command_request.h"
#include "net/net_manage.h"

VQOnlineHandle::VQOnlineHandle(VQNetManage* owner) : VQNetState(owner) {
  SetOwnedCodes({kOnlineRequestCode});
}

void VQOnlineHandle::Restart() {
  ResetTimes();
  failures_ = 0;
}

void VQOnlineHandle::Tick() {
  if (IdleTooLong()) StopOwner(VQStopReason::kHeartbeatLimit);
  // A failed send leaves the deadline where it is, so the next Tick tries again; a busy connection
  // returns 0 and moves it on.
  if (DeadlinePassed() && SendHeartbeat() == 0) SetDeadline(VQNetManage::Now() + kHeartbeatSeconds);
}

int64_t VQOnlineHandle::NextDueSecond() const { return std::min(DeadlineSecond(), IdleLimitSecond()); }

std::string VQOnlineHandle::BuildOnlineRequest(int cseq) { return VQCommandRequest().BuildOnline(cseq); }

int VQOnlineHandle::SendHeartbeat() {
  if (!Owner()) return -1;
  const int result = Owner()->PostHeartbeat(BuildOnlineRequest(Owner()->NextCSeq()));
  if (result == kSendBusy) return 0;  // nothing was sent; not a failure
  failures_ = result == kSendOk ? 0 : failures_ + 1;
  if (failures_ > kMaxFailures) StopOwner(VQStopReason::kSendFailures);
  return result;
}

void VQOnlineHandle::OnResponse(int code, const VQReceived& /*reply*/) {
  if (code == kOnlineRequestCode) SetLastActive(VQNetManage::Now());
}
