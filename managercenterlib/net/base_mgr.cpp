#include "net/base_mgr.h"

#include <algorithm>

#include "common/text_int.h"
#include "net/mgr_msg.h"

void VQBaseMgr::OnError(int code) {
  if (IsMyId(code) == 0) VQMgrMsg::GetInstance()->SetReply(false, true);
}

void VQBaseMgr::OnDelete(int id) {
  OnItemDeleted(id);
  if (VQDeletedItemCallback callback = deletedItem_.load()) callback(id);
}

int VQBaseMgr::IsMyId(int code) const {
  return std::find(ownedCodes_.begin(), ownedCodes_.end(), code) != ownedCodes_.end() ? 0 : -1;
}

int VQBaseMgr::ParseStatus(const char* text) {
  const int value = TextToInt(text);
  return value == 1 || value == 2 || value == 4 || value == 8 ? value : 0;
}

void VQBaseMgr::SetOwnedCodes(const int* codes, int count) {
  if (!codes || count <= 0) {
    ownedCodes_.clear();
    return;
  }
  ownedCodes_.assign(codes, codes + count);
}
