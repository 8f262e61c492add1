#include "net/handle_registry.h"

#include <algorithm>

VQHandleRegistry* VQHandleRegistry::GetInstance() {
  // Never destroyed: centres may still end on their own threads while the process exits.
  static VQHandleRegistry* const instance = new VQHandleRegistry();
  return instance;
}

void VQHandleRegistry::Add(VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  connections_.push_back(c);
}

void VQHandleRegistry::Remove(VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  connections_.erase(std::remove(connections_.begin(), connections_.end(), c), connections_.end());
}

bool VQHandleRegistry::Contains(const void* p) {
  if (!p) return false;
  VQAutoLock lock(&mutex_);
  return std::find(connections_.begin(), connections_.end(), p) != connections_.end();
}
