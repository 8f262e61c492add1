// The process-wide list of live connections. The exports test every handle against
// it before they use the handle. Entries are addresses: they are compared, never
// followed.
#pragma once

#include <vector>

#include "net/vq_mutex.h"

class VQNetManage;

class VQHandleRegistry {
 public:
  static VQHandleRegistry* GetInstance();

  void Add(VQNetManage* c);
  void Remove(VQNetManage* c);
  bool Contains(const void* p);
  VQMutex* GetMutex() { return &mutex_; }

 private:
  VQHandleRegistry() = default;

  std::vector<VQNetManage*> connections_;
  VQMutex mutex_;
};
