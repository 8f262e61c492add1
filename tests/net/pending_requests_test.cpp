// The pending requests of a connection and their waiters, without a socket.
#include "net/pending_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "platform/clock.h"
#include "support/fake_clock.h"

namespace {

// Times are whole seconds counted from here, so kStart + 61 reads as 61 s after a first request
// sent at kStart.
constexpr int64_t kStart = 1000;

// The arguments come in another order than the fields: the send time is second here but third in
// VQCSeq, so a test can set the time and leave the code at its default.
VQCSeq Request(int cseq, int64_t sent = kStart, VQRequestCode code = 3, int namedId = 0) {
  return VQCSeq{cseq, code, sent, namedId};
}

// One call does two things: it drops the oldest entry if that is too old, then tells whether
// anything is still pending. The answer therefore depends on the state after the drop.
TEST(PendingRequests, TheOldestIsDroppedOnlyWhenMoreThanSixtySecondsOld) {
  VQPendingRequests pending;
  EXPECT_FALSE(pending.DropStaleAndCheckBusy(kStart));
  pending.Add(Request(1), false, nullptr);
  pending.Add(Request(2, kStart + 1), false, nullptr);
  // Exactly 60 s is not too old, so both entries stay. At 61 s the first goes, while the second,
  // sent a second later, is only 60 s old and keeps the answer true.
  EXPECT_TRUE(pending.DropStaleAndCheckBusy(kStart + 60));
  EXPECT_EQ(pending.Size(), 2u);
  EXPECT_TRUE(pending.DropStaleAndCheckBusy(kStart + 61)) << "one entry per call, the oldest";
  EXPECT_EQ(pending.Size(), 1u);
  // The second entry is now 61 s old. Dropping it empties the list, and an empty list is not busy.
  EXPECT_FALSE(pending.DropStaleAndCheckBusy(kStart + 62));
}

// A heartbeat waits for every pending request; a host request only while the server has
// answered within 60 s of the first request it left unanswered.
TEST(PendingRequests, AHostRequestWaitsOnlyWhileTheServerAnswers) {
  // Inside Step the same name is an enumerator: Step::kBeat asks the heartbeat's question, while
  // plain kBeat is the request code given to the entry that kAddBeat adds.
  constexpr VQRequestCode kBeat = kOnlineRequestCode;
  // A step first moves the clock to its second, then does one operation with that same second. The
  // cseq counts only for the adding steps and the reply, and busy only for the two checks.
  struct Step {
    const char* what;
    int64_t at;
    enum { kHost, kBeat, kAddHost, kAddBeat, kAddForgotten, kReply } op;
    int cseq;
    bool busy;  // kHost, kBeat: the expected answer
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The silence outlives the entry that began it. In the first case request 1 is dropped at +61,
  // yet at +62 the host may go, because the silence still counts from +0. In the second, the reply
  // at +70 ends that silence; request 3, sent at +62, then holds the host back at +122, when it is
  // 60 s old, but not at +123. In the third, a count from the failed send would make 70 s at +70
  // and let the host go; from +50 it is 20 s.
  const std::vector<Case> cases = {
      {"a silent server",
       {{"host request", kStart, Step::kAddHost, 1, false},
        {"60 s later", kStart + 60, Step::kHost, 0, true},
        {"the heartbeat drops it", kStart + 61, Step::kBeat, 0, false},
        {"and goes", kStart + 61, Step::kAddBeat, 2, false},
        {"the next heartbeat waits for it", kStart + 62, Step::kBeat, 0, true},
        {"a host request does not: silent for 62 s", kStart + 62, Step::kHost, 0, false},
        {"and goes", kStart + 62, Step::kAddHost, 3, false},
        {"another one goes too", kStart + 70, Step::kHost, 0, false}}},
      {"a reply ends the silence",
       {{"host request", kStart, Step::kAddHost, 1, false},
        {"heartbeat", kStart + 61, Step::kBeat, 0, false},
        {"goes", kStart + 61, Step::kAddBeat, 2, false},
        {"host request", kStart + 62, Step::kAddHost, 3, false},
        {"the heartbeat is answered", kStart + 70, Step::kReply, 2, false},
        {"what is still owed counts from the reply", kStart + 122, Step::kHost, 0, true},
        {"until its own 60 s are over", kStart + 123, Step::kHost, 0, false}}},
      {"a request whose send failed begins no silence",
       {{"a send that failed", kStart, Step::kAddForgotten, 1, false},
        {"a request that went", kStart + 50, Step::kAddHost, 2, false},
        {"20 s after it: the busy rule", kStart + 70, Step::kHost, 0, true},
        {"answered", kStart + 71, Step::kReply, 2, false},
        {"nothing pending", kStart + 71, Step::kHost, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own clock and list, so no silence or entry carries over from the case
    // before.
    FakeClock clock(kStart);
    VQPendingRequests pending;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.what);
      clock.SetSeconds(step.at);
      uint64_t entry = 0;
      VQPendingRequests::Claimed claimed;
      switch (step.op) {
        case Step::kHost: EXPECT_EQ(pending.DropStaleAndCheckHostBusy(step.at), step.busy); break;
        case Step::kBeat: EXPECT_EQ(pending.DropStaleAndCheckBusy(step.at), step.busy); break;
        case Step::kAddHost: pending.Add(Request(step.cseq, step.at), false, nullptr); break;
        case Step::kAddBeat: pending.Add(Request(step.cseq, step.at, kBeat), false, nullptr); break;
        case Step::kAddForgotten:
          // Add hands out the entry's number through its last argument, and Forget needs that
          // number to take the entry back.
          pending.Add(Request(step.cseq, step.at), false, &entry);
          pending.Forget(entry);
          break;
        // Claiming the entry is enough to count as an answer from the server; no Complete follows,
        // since these entries were added without a waiter.
        case Step::kReply: EXPECT_TRUE(pending.Claim(step.cseq, &claimed)); break;
      }
    }
  }
}

// Two entries share CSeq 5 here, so only their order can decide which one a claim gets: code 3
// with id 21 first, then code 4 with id 22. Forget goes by entry number instead.
TEST(PendingRequests, AClaimTakesTheOldestEntryOfItsCSeqAndForgetTheOneItNames) {
  VQPendingRequests pending;
  uint64_t first = 0, second = 0, third = 0;
  pending.Add(Request(5, kStart, 3, 21), false, &first);
  pending.Add(Request(5, kStart, 4, 22), true, &second);
  pending.Add(Request(6, kStart, 7), false, &third);
  pending.Forget(third);
  pending.Forget(third);  // already gone: nothing

  VQPendingRequests::Claimed claimed;
  // The forgotten entry was the only one with CSeq 6, so a reply to it finds nothing.
  EXPECT_FALSE(pending.Claim(6, &claimed));
  ASSERT_TRUE(pending.Claim(5, &claimed));
  EXPECT_EQ(claimed.request.code, 3);
  EXPECT_EQ(claimed.request.namedId, 21) << "what the request named comes with it";
  EXPECT_EQ(claimed.waiter, nullptr) << "a posted request has no waiter";
  ASSERT_TRUE(pending.Claim(5, &claimed));
  EXPECT_EQ(claimed.request.code, 4);
  EXPECT_EQ(claimed.request.namedId, 22);
  EXPECT_NE(claimed.waiter, nullptr);
  EXPECT_EQ(pending.Size(), 0u);
}

// The outcome is settled before Wait is called, so no second thread is needed. A completion that
// came before the stop keeps its result; a waiter without one gets kSendFailed.
TEST(PendingRequests, AWaiterEndsWithItsResultTheStopOrTheBound) {
  struct Case {
    const char* name;
    bool claim;
    bool stop;
    int complete;  // -1: not completed
    int result;
  };
  const Case cases[] = {
      {"completed ok", true, false, kSendOk, kSendOk},
      {"completed with an error reply", true, false, kSendErrorReply, kSendErrorReply},
      {"stopped before its reply came", false, true, -1, kSendFailed},
      {"completed, then stopped", true, true, kSendOk, kSendOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock(kStart);
    VQPendingRequests pending;
    VQPendingRequests::WaiterRef waiter = pending.Add(Request(1), true, nullptr);
    VQPendingRequests::Claimed claimed;
    if (c.claim) {
      ASSERT_TRUE(pending.Claim(1, &claimed));
    }
    // The waiter comes from the claim, so a case may complete only if it also claims.
    if (c.complete >= 0) pending.Complete(claimed.waiter, c.complete);
    if (c.stop) pending.Stop();
    EXPECT_EQ(pending.Wait(waiter, kStart), c.result);
  }
}

TEST(PendingRequests, WhatAReplyCarriesReachesItsOwnWaiterOnly) {
  struct Case {
    const char* name;
    bool completed;  // false: the wait ends by the stop
    int result;
    int id;  // what Wait leaves in the caller's record
    const char* text;
  };
  const Case cases[] = {
      {"completed", true, kSendOk, 12, "srv-12"},
      {"ended by the stop", false, kSendFailed, -1, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock(kStart);
    VQPendingRequests pending;
    // The second request is claimed and completed first, so a result handed out by order of
    // arrival would reach the wrong waiter.
    VQPendingRequests::WaiterRef mine = pending.Add(Request(1), true, nullptr);
    VQPendingRequests::WaiterRef other = pending.Add(Request(2), true, nullptr);
    VQPendingRequests::Claimed claimed;
    ASSERT_TRUE(pending.Claim(2, &claimed));
    pending.Complete(claimed.waiter, kSendOk, VQReplyCarried{99, "srv-99"});
    if (c.completed) {
      ASSERT_TRUE(pending.Claim(1, &claimed));
      pending.Complete(claimed.waiter, kSendOk, VQReplyCarried{12, "srv-12"});
    } else {
      pending.Stop();
    }
    // The record starts with recognisable values because a wait ended by the stop must leave it as
    // it was.
    VQReplyCarried carried{-1, "untouched"};
    EXPECT_EQ(pending.Wait(mine, kStart, &carried), c.result);
    EXPECT_EQ(carried.id, c.id);
    EXPECT_EQ(carried.text, c.text);
    VQReplyCarried others;
    // This waiter was completed before the stop, so it returns its own result and record in both
    // cases.
    EXPECT_EQ(pending.Wait(other, kStart, &others), kSendOk);
    EXPECT_EQ(others.id, 99);
    EXPECT_EQ(others.text, "srv-99");
  }
}

TEST(PendingRequestsThreads, CompletionWakesTheWaiterAndTheBoundHoldsWhileClaimed) {
  FakeClock clock(kStart);
  // This must be declared before the subscription, whose lambda holds a reference to it: locals
  // are destroyed in reverse order, so the subscription goes first.
  VQPendingRequests pending;
  // As a connection does: a move of the clock makes every waiter look at it again.
  platform::ClockMoveSubscription wake([&] { pending.WakeWaiters(); });
  VQPendingRequests::WaiterRef answered = pending.Add(Request(1), true, nullptr);
  auto first = std::async(std::launch::async, [&] { return pending.Wait(answered, kStart); });
  VQPendingRequests::Claimed claimed;
  ASSERT_TRUE(pending.Claim(1, &claimed));
  // The 100 ms are real time. The fake clock stands still, so the wait's own limit cannot end it,
  // and the claim alone must not.
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << "claimed, not done";
  pending.Complete(claimed.waiter, kSendErrorReply);
  ASSERT_EQ(first.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(first.get(), kSendErrorReply);

  // A claimed wait whose completion never comes still ends once more than 20 s passed.
  VQPendingRequests::WaiterRef stuck = pending.Add(Request(2), true, nullptr);
  ASSERT_TRUE(pending.Claim(2, &claimed));
  // The limit counts from the kStart passed in, not from when the thread gets to run, so a late
  // start of the thread does not move it.
  auto second = std::async(std::launch::async, [&] { return pending.Wait(stuck, kStart); });
  clock.Advance(VQPendingRequests::kReplyWaitSeconds);
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << "20 s is not more";
  // At 21 s the wait is over the limit of 20. The waiter sees this only if the clock's move wakes
  // it, since nobody completes or stops it.
  clock.Advance(1);
  ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the clock's move woke it";
  EXPECT_EQ(second.get(), kSendFailed);
}

}  // namespace
