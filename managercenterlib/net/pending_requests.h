// The requests of one connection that were sent and wait for their reply, and the host
// threads that wait for them.
//
// A request is recorded before its frame goes out, so its reply can never arrive
// unmatched. A waited request has a waiter of its own: only the reply with its CSeq on
// its connection ends the wait, after that reply's whole dispatch, or a stop, or the
// 20-s bound, which holds in every case.
//
// Every operation may be called from any thread; none calls out while holding the lock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "net/mgr_msg.h"
#include "net/net_types.h"

class VQPendingRequests {
 public:
  // A waited request gives up when no reply came for more than this many seconds.
  static constexpr int64_t kReplyWaitSeconds = 20;
  // A request unanswered for more than this many seconds no longer blocks the connection.
  static constexpr int64_t kStaleSeconds = 60;

  struct Waiter;
  using WaiterRef = std::shared_ptr<Waiter>;

  // A pending entry taken off by its reply.
  struct Claimed {
    VQCSeq request;
    WaiterRef waiter;  // null for a posted request
  };

  VQPendingRequests() = default;
  VQPendingRequests(const VQPendingRequests&) = delete;
  VQPendingRequests& operator=(const VQPendingRequests&) = delete;

  // Drops the oldest entry when it was sent more than kStaleSeconds before `now`; then
  // whether any request is still pending: a heartbeat waits for every one.
  bool DropStaleAndCheckBusy(int64_t now);
  // The same for a host request, which waits only while the server is answering: once
  // more than kStaleSeconds passed since the first request that the server left
  // unanswered after its last reply, nothing pending holds a host request back. Otherwise
  // the heartbeats, which take the connection each time a stale entry goes, would hold
  // it for as long as the server is silent.
  bool DropStaleAndCheckHostBusy(int64_t now);
  // The oldest entry alone, when it is stale.
  void DropStale(int64_t now);
  size_t Size() const;

  // Records a request; for a waited one (`wait`) its waiter is made and returned. `*entry`
  // gets a number that Forget takes.
  WaiterRef Add(const VQCSeq& request, bool wait, uint64_t* entry);
  // Removes the entry that Add recorded, when it is still there (its send failed).
  void Forget(uint64_t entry);
  // Takes the oldest entry with `cseq` off the list and claims its waiter: from now on the
  // waiter ends only with Complete or its 20-s bound. False when no entry has that CSeq.
  bool Claim(int cseq, Claimed* claimed);
  // Ends a claimed wait with `result` and what its reply carried.
  void Complete(const WaiterRef& waiter, int result, VQReplyCarried carried = {});

  // Waits for the waiter's result: kSendFailed when stopped before its reply was claimed,
  // or when more than kReplyWaitSeconds passed since `start` (whole seconds of the
  // connection's clock). `carried` (when not null) gets what this waiter's own reply
  // carried, and stays as it was when the wait ended without one.
  int Wait(const WaiterRef& waiter, int64_t start, VQReplyCarried* carried = nullptr);

  // The connection stopped: every wait not yet claimed returns kSendFailed.
  void Stop();
  // Every waiter looks at the clock again (a test moved it).
  void WakeWaiters();
  // Every entry dropped.
  void Clear();

 private:
  struct Entry {
    uint64_t id;
    VQCSeq request;
    WaiterRef waiter;
  };

  void DropStaleLocked(int64_t now);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> entries_;  // oldest first
  uint64_t nextId_ = 1;
  bool stopped_ = false;
  // Since when the server has owed a reply: the sending of the first request after its
  // last reply (or that reply, when requests were still pending). A stale entry that goes
  // leaves it as it is; only a reply ends the silence. Set whenever entries_ is not empty.
  std::optional<int64_t> silentSince_;
  uint64_t silenceEntry_ = 0;  // the entry whose sending began it, 0: none
};
