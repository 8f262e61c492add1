// The process-wide list of live connections, and the handles of the C interface.
//
// Each connection is registered under a handle of its own: a value drawn from a counter
// that never repeats in the process, so the handle of a connection that has ended never
// names another one, even one that the allocator put at the same address. A handle is
// pointer-sized and odd; a connection's address is aligned, so a handle never equals
// one. Handles are looked up, never followed.
//
// An export that passed the test holds the connection until it returns: the run thread
// that deletes a connection first closes its entry (from then on the handle is no longer
// live) and waits until no hold on it is left. The registry's mutex is held only for the
// test and the count, never across a call into the connection.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/vq_mutex.h"

class VQNetManage;

class VQHandleRegistry {
 public:
  static VQHandleRegistry* GetInstance();

  // Registers `c` under a new handle (an already registered `c` keeps its own). Throws
  // std::length_error, registering nothing, once every handle value has been given out.
  void Add(VQNetManage* c);
  void Remove(VQNetManage* c);
  // The handle of `c`; null when `c` is not registered.
  void* HandleOf(const VQNetManage* c);
  // Whether `handle` names a live connection: registered and not closing.
  bool Contains(const void* handle);
  // Whether `handle` names a registered connection, closing or not: false once the
  // connection is deleted.
  bool IsRegistered(const void* handle);
  // The registered connection of `handle`, closing or not, without a hold: only for a
  // caller that knows the connection stays (one that never ran, or while holding it).
  VQNetManage* ConnectionOf(const void* handle);
  VQMutex* GetMutex() { return &mutex_; }

  // The live connection of `handle`, held until Release; null when `handle` is not live.
  VQNetManage* Acquire(const void* handle);
  void Release(VQNetManage* c);
  // `c` stops being live; returns once every hold on it has been released.
  void CloseAndWaitForHolds(VQNetManage* c);

 private:
  struct Entry {
    uintptr_t handle;
    VQNetManage* connection;
    int holds;
    bool closing;
  };

  VQHandleRegistry() = default;
  // With mutex_ held.
  Entry* FindHandle(const void* handle);
  Entry* FindConnection(const VQNetManage* c);
  int HoldsOn(VQNetManage* c);

  std::vector<Entry> entries_;
  uintptr_t drawn_ = 0;  // handles given out so far
  VQMutex mutex_;
  // Wakes a closing thread when a hold is released; taken only without mutex_ held.
  std::mutex releasedMutex_;
  std::condition_variable released_;
};
