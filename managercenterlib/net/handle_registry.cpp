#include "net/handle_registry.h"

#include <algorithm>

VQHandleRegistry* VQHandleRegistry::GetInstance() {
  // Never destroyed: centres may still end on their own threads while the process exits.
  static VQHandleRegistry* const instance = new VQHandleRegistry();
  return instance;
}

VQHandleRegistry::Entry* VQHandleRegistry::Find(const void* p) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [p](const Entry& e) { return e.connection == p; });
  return it == entries_.end() ? nullptr : &*it;
}

void VQHandleRegistry::Add(VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  entries_.push_back(Entry{c, 0, false});
}

void VQHandleRegistry::Remove(VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [c](const Entry& e) { return e.connection == c; }),
                 entries_.end());
}

bool VQHandleRegistry::Contains(const void* p) {
  if (!p) return false;
  VQAutoLock lock(&mutex_);
  const Entry* e = Find(p);
  return e && !e->closing;
}

bool VQHandleRegistry::IsRegistered(const void* p) {
  if (!p) return false;
  VQAutoLock lock(&mutex_);
  return Find(p) != nullptr;
}

VQNetManage* VQHandleRegistry::Acquire(const void* p) {
  if (!p) return nullptr;
  VQAutoLock lock(&mutex_);
  Entry* e = Find(p);
  if (!e || e->closing) return nullptr;
  ++e->holds;
  return e->connection;
}

void VQHandleRegistry::Release(VQNetManage* c) {
  bool lastOfClosing = false;
  {
    VQAutoLock lock(&mutex_);
    if (Entry* e = Find(c)) {
      --e->holds;
      lastOfClosing = e->closing && e->holds == 0;
    }
  }
  if (lastOfClosing) {
    std::lock_guard<std::mutex> hold(releasedMutex_);
    released_.notify_all();
  }
}

int VQHandleRegistry::HoldsOn(VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  const Entry* e = Find(c);
  return e ? e->holds : 0;
}

void VQHandleRegistry::CloseAndWaitForHolds(VQNetManage* c) {
  {
    VQAutoLock lock(&mutex_);
    if (Entry* e = Find(c)) e->closing = true;
  }
  // The check runs under releasedMutex_, which Release takes to notify, so no release
  // between the check and the wait goes unnoticed.
  std::unique_lock<std::mutex> wait(releasedMutex_);
  released_.wait(wait, [&] { return HoldsOn(c) == 0; });
}
