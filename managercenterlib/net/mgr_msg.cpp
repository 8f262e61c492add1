#include "net/mgr_msg.h"

#include <utility>

namespace {

thread_local VQMgrMsg::DispatchScope* t_scope = nullptr;

}  // namespace

VQMgrMsg* VQMgrMsg::GetInstance() {
  static VQMgrMsg* const instance = new VQMgrMsg();  // never destroyed: no exit-order hazard
  return instance;
}

void VQMgrMsg::ResetReply() {
  if (!t_scope) return;
  t_scope->ok_ = false;
  t_scope->arrived_ = false;
}

void VQMgrMsg::SetReply(bool ok, bool arrived) {
  if (!t_scope) return;
  t_scope->ok_ = ok;
  t_scope->arrived_ = arrived;
}

void VQMgrMsg::SetReplyId(int id) {
  if (t_scope) t_scope->carried_.id = id;
}

void VQMgrMsg::SetReplyText(std::string text) {
  if (t_scope) t_scope->carried_.text = std::move(text);
}

int VQMgrMsg::GetNamedId() const { return t_scope ? t_scope->namedId_ : 0; }

bool VQMgrMsg::IsReplyArrived() const { return t_scope && t_scope->arrived_; }

bool VQMgrMsg::IsReplyOk() const { return t_scope && t_scope->ok_; }

VQMgrMsg::DispatchScope::DispatchScope(int namedId) : outer_(t_scope), namedId_(namedId) { t_scope = this; }

VQMgrMsg::DispatchScope::~DispatchScope() { t_scope = outer_; }
