/*
 * Keeps two clock readings per state, a deadline and the last activity, and passes connect results
 * and stop reasons on to the owner.
 */
#include "net/net_state.h"

#include "net/net_manage.h"

VQNetState::VQNetState(VQNetManage* owner)
    : owner_(owner), deadline_(VQNetManage::Now()), lastActive_(deadline_) {}

bool VQNetState::DeadlinePassed() const { return deadline_ < VQNetManage::Now(); }

void VQNetState::ResetTimes() { deadline_ = lastActive_ = VQNetManage::Now(); }

// Strictly more than the limit: exactly 360 seconds of silence do not count yet.
bool VQNetState::IdleTooLong() const { return VQNetManage::Now() - lastActive_ > idleLimit_; }

void VQNetState::StopOwner(VQStopReason reason) {
  if (owner_) owner_->StopFor(reason);
}

void VQInitNetHandle::Tick() {
  if (!Owner()) return;
  if (Owner()->Connect() == 0) Owner()->OnConnected();  // a failed connect stops the owner
}
