#include "net/handle_registry.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// The handle of the n-th connection (from 0): odd, so never an aligned address, and never
// null.
uintptr_t NthHandle(uintptr_t n) { return 2 * n + 1; }

constexpr uintptr_t kHandleCount = std::numeric_limits<uintptr_t>::max() / 2;

}  // namespace

VQHandleRegistry* VQHandleRegistry::GetInstance() {
  // Never destroyed: centres may still end on their own threads while the process exits.
  static VQHandleRegistry* const instance = new VQHandleRegistry();
  return instance;
}

VQHandleRegistry::Entry* VQHandleRegistry::FindHandle(const void* handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  auto it = std::find_if(entries_.begin(), entries_.end(), [value](const Entry& e) { return e.handle == value; });
  return it == entries_.end() ? nullptr : &*it;
}

VQHandleRegistry::Entry* VQHandleRegistry::FindConnection(const VQNetManage* c) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [c](const Entry& e) { return e.connection == c; });
  return it == entries_.end() ? nullptr : &*it;
}

void VQHandleRegistry::Add(VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  if (FindConnection(c)) return;
  if (drawn_ == kHandleCount) throw std::length_error("every connection handle has been given out");
  entries_.push_back(Entry{NthHandle(drawn_++), c, 0, false});
}

void VQHandleRegistry::Remove(VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [c](const Entry& e) { return e.connection == c; }),
                 entries_.end());
}

void* VQHandleRegistry::HandleOf(const VQNetManage* c) {
  VQAutoLock lock(&mutex_);
  const Entry* e = FindConnection(c);
  return e ? reinterpret_cast<void*>(e->handle) : nullptr;
}

bool VQHandleRegistry::Contains(const void* handle) {
  if (!handle) return false;
  VQAutoLock lock(&mutex_);
  const Entry* e = FindHandle(handle);
  return e && !e->closing;
}

bool VQHandleRegistry::IsRegistered(const void* handle) { return ConnectionOf(handle) != nullptr; }

VQNetManage* VQHandleRegistry::ConnectionOf(const void* handle) {
  if (!handle) return nullptr;
  VQAutoLock lock(&mutex_);
  const Entry* e = FindHandle(handle);
  return e ? e->connection : nullptr;
}

VQNetManage* VQHandleRegistry::Acquire(const void* handle) {
  if (!handle) return nullptr;
  VQAutoLock lock(&mutex_);
  Entry* e = FindHandle(handle);
  if (!e || e->closing) return nullptr;
  ++e->holds;
  return e->connection;
}

void VQHandleRegistry::Release(VQNetManage* c) {
  bool lastOfClosing = false;
  {
    VQAutoLock lock(&mutex_);
    if (Entry* e = FindConnection(c)) {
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
  const Entry* e = FindConnection(c);
  return e ? e->holds : 0;
}

void VQHandleRegistry::CloseAndWaitForHolds(VQNetManage* c) {
  {
    VQAutoLock lock(&mutex_);
    if (Entry* e = FindConnection(c)) e->closing = true;
  }
  // The check runs under releasedMutex_, which Release takes to notify, so no release
  // between the check and the wait goes unnoticed.
  std::unique_lock<std::mutex> wait(releasedMutex_);
  released_.wait(wait, [&] { return HoldsOn(c) == 0; });
}
