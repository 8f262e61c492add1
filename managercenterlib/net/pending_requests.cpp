/*
 * Tracks sent requests in a queue under one mutex and lets threads sleep on one condition variable
 * until their own reply is in. Add records an entry, Claim takes it off when the reply arrives,
 * and Complete hands the result to the waiter, which the sleeping thread and the claimer share.
 * Beside the queue runs a silence clock that decides how long host requests are held back.
 */
#include "net/pending_requests.h"

#include <chrono>
#include <climits>
#include <utility>

#include "platform/clock.h"

struct VQPendingRequests::Waiter {
  bool claimed = false;
  bool done = false;
  int result = kSendFailed;
  VQReplyCarried carried;
};

void VQPendingRequests::DropStaleLocked(int64_t now) {
  // Drops at most one entry per call. A request sent at second 100 is kept through 160 and goes at
  // 161.
  if (!entries_.empty() && now > entries_.front().request.sent + kStaleSeconds) entries_.pop_front();
}

bool VQPendingRequests::DropStaleAndCheckBusy(int64_t now) {
  std::lock_guard<std::mutex> hold(mutex_);
  DropStaleLocked(now);
  return !entries_.empty();
}

bool VQPendingRequests::DropStaleAndCheckHostBusy(int64_t now) {
  std::lock_guard<std::mutex> hold(mutex_);
  DropStaleLocked(now);
  // The emptiness test must come first: silentSince_ is certain to hold a value only while
  // entries_ is not empty.
  return !entries_.empty() && now <= *silentSince_ + kStaleSeconds;
}

void VQPendingRequests::DropStale(int64_t now) { DropStaleAndCheckBusy(now); }

size_t VQPendingRequests::Size() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_.size();
}

VQPendingRequests::WaiterRef VQPendingRequests::Add(const VQCSeq& request, bool wait, uint64_t* entry) {
  WaiterRef waiter = wait ? std::make_shared<Waiter>() : nullptr;
  std::lock_guard<std::mutex> hold(mutex_);
  // Forget goes by this number and not by CSeq, so it removes exactly the entry of the failed
  // send.
  const uint64_t id = nextId_++;
  entries_.push_back(Entry{id, request, waiter});
  if (!silentSince_) {
    silentSince_ = request.sent;
    silenceEntry_ = id;
  }
  if (entry) *entry = id;
  return waiter;
}

void VQPendingRequests::Forget(uint64_t entry) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->id != entry) continue;
    entries_.erase(it);
    // It never went out: the silence begins with the next one sent, if any.
    if (entry == silenceEntry_) {
      silentSince_.reset();
      silenceEntry_ = 0;
      if (!entries_.empty()) {
        silentSince_ = entries_.front().request.sent;
        silenceEntry_ = entries_.front().id;
      }
    }
    return;
  }
}

bool VQPendingRequests::Claim(int cseq, Claimed* claimed) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->request.cseq != cseq) continue;
    claimed->request = it->request;
    claimed->waiter = std::move(it->waiter);
    if (claimed->waiter) claimed->waiter->claimed = true;
    entries_.erase(it);
    // The server answers: what it still owes counts from now.
    silenceEntry_ = 0;
    silentSince_.reset();
    // The start is now and not the sending time of the oldest entry left, which would charge the
    // server for time before this reply.
    if (!entries_.empty()) silentSince_ = platform::MonotonicSeconds();
    return true;
  }
  return false;
}

void VQPendingRequests::Complete(const WaiterRef& waiter, int result, VQReplyCarried carried) {
  if (!waiter) return;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    waiter->result = result;
    waiter->carried = std::move(carried);
    waiter->done = true;
  }
  changed_.notify_all();
}

int VQPendingRequests::Wait(const WaiterRef& waiter, int64_t start, VQReplyCarried* carried) {
  if (!waiter) return kSendFailed;
  // The bound ends when the clock's whole seconds pass start + kReplyWaitSeconds.
  const int64_t giveUpSecond = start + kReplyWaitSeconds + 1;
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    // A finished result is looked at before the stop and the clock, so a reply completed just in
    // time is still delivered.
    if (waiter->done) {
      if (carried) *carried = waiter->carried;
      return waiter->result;
    }
    // A claimed waiter sits out the stop, because its reply is being dispatched and Complete will
    // follow.
    if (stopped_ && !waiter->claimed) return kSendFailed;
    if (platform::MonotonicSeconds() >= giveUpSecond) return kSendFailed;  // stays pending: busy
    changed_.wait_for(hold, std::chrono::milliseconds(platform::MsUntilSecond(giveUpSecond, INT_MAX)));
  }
}

void VQPendingRequests::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

void VQPendingRequests::WakeWaiters() {
  { std::lock_guard<std::mutex> hold(mutex_); }
  changed_.notify_all();
}

void VQPendingRequests::Clear() {
  std::lock_guard<std::mutex> hold(mutex_);
  entries_.clear();
  silentSince_.reset();
  silenceEntry_ = 0;
}
