// The process-wide list of live connections. The exports test every handle against
// it before they use the handle. Entries are addresses: they are compared, never
// followed.
//
// An export that passed the test holds the connection until it returns: the run thread
// that deletes a connection first closes its entry (from then on the handle is no longer
// live) and waits until no hold on it is left. The registry's mutex is held only for the
// test and the count, never across a call into the connection.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "net/vq_mutex.h"

class VQNetManage;

class VQHandleRegistry {
 public:
  static VQHandleRegistry* GetInstance();

  void Add(VQNetManage* c);
  void Remove(VQNetManage* c);
  // Whether `p` is a live connection: registered and not closing.
  bool Contains(const void* p);
  // Whether `p` is registered, closing or not: false once the connection is deleted.
  bool IsRegistered(const void* p);
  VQMutex* GetMutex() { return &mutex_; }

  // The live connection `p`, held until Release; null when `p` is not live.
  VQNetManage* Acquire(const void* p);
  void Release(VQNetManage* c);
  // `c` stops being live; returns once every hold on it has been released.
  void CloseAndWaitForHolds(VQNetManage* c);

 private:
  struct Entry {
    VQNetManage* connection;
    int holds;
    bool closing;
  };

  VQHandleRegistry() = default;
  Entry* Find(const void* p);  // with mutex_ held
  int HoldsOn(VQNetManage* c);

  std::vector<Entry> entries_;
  VQMutex mutex_;
  // Wakes a closing thread when a hold is released; taken only without mutex_ held.
  std::mutex releasedMutex_;
  std::condition_variable released_;
};
