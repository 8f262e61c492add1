#include "net/base_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/mgr_msg.h"

namespace {

class Receiver : public VQBaseMgr {
 public:
  explicit Receiver(const std::vector<int>& codes = {}) { SetOwnedCodes(codes.data(), static_cast<int>(codes.size())); }
  void OnResponse(int, const VQReceived&) override {}
  void OnItemDeleted(int id) override { g_calls.push_back("deleted " + std::to_string(id)); }

  static inline std::vector<std::string> g_calls;
};

void VQ_CALLBACK Deleted(int id) { Receiver::g_calls.push_back("callback " + std::to_string(id)); }

TEST(BaseMgr, IsMyIdSaysZeroForAnOwnedCode) {
  Receiver none;
  EXPECT_EQ(none.IsMyId(0), -1);
  EXPECT_EQ(none.IsMyId(1), -1);
  Receiver two({121, 122});
  EXPECT_EQ(two.IsMyId(122), 0);
  EXPECT_EQ(two.IsMyId(121), 0);
  EXPECT_EQ(two.IsMyId(123), -1);
}

TEST(BaseMgr, ParseStatusKeepsOnlyTheKnownValues) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"4", 4}, {"3", 0}, {"", 0}, {"8x", 8}, {"1", 1}, {"2", 2}, {" 2", 2}, {"16", 0}, {"-1", 0}, {nullptr, 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(VQBaseMgr::ParseStatus(text), value) << (text ? text : "null");
}

TEST(BaseMgr, ADeletionReachesTheReceiverThenTheHost) {
  Receiver r;
  Receiver::g_calls.clear();
  r.OnDelete(4);  // no callback: the receiver alone hears of it
  EXPECT_EQ(Receiver::g_calls, std::vector<std::string>{"deleted 4"});

  Receiver::g_calls.clear();
  r.SetDeletedItemCallback(&Deleted);
  r.OnDelete(-1);
  EXPECT_EQ(Receiver::g_calls, (std::vector<std::string>{"deleted -1", "callback -1"}));
}

TEST(BaseMgr, AnErrorReplySignalsTheReplySlotOnlyForAnOwnedCode) {
  struct Case {
    const char* name;
    std::vector<int> owned;
    int code;
    bool signalled;
  };
  const Case cases[] = {
      {"an owned code", {7, 8}, 7, true},
      {"the last owned code", {7, 8}, 8, true},
      {"a code it does not own", {7, 8}, 9, false},
      {"a receiver without codes", {}, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiver r(c.owned);
    VQMgrMsg::DispatchScope scope;
    VQMgrMsg::GetInstance()->SetReply(true, false);  // what the slot held before
    r.OnError(c.code);
    EXPECT_EQ(scope.Arrived(), c.signalled);
    EXPECT_EQ(scope.Ok(), !c.signalled) << "a slot left alone keeps what it held";
  }
}

TEST(MgrMsg, ASignalBelongsToTheDispatchOfItsThread) {
  VQMgrMsg* slot = VQMgrMsg::GetInstance();
  EXPECT_EQ(slot, VQMgrMsg::GetInstance());
  slot->SetReply(true, true);  // no reply is being dispatched: nobody hears it
  EXPECT_FALSE(slot->IsReplyArrived());
  VQMgrMsg::DispatchScope outer;
  slot->SetReply(true, true);
  {
    VQMgrMsg::DispatchScope inner;
    EXPECT_FALSE(slot->IsReplyArrived());
    slot->SetReply(false, true);
    EXPECT_TRUE(inner.Arrived());
  }
  EXPECT_TRUE(slot->IsReplyArrived());
  EXPECT_TRUE(slot->IsReplyOk());
  slot->ResetReply();
  EXPECT_FALSE(outer.Arrived());
}

TEST(MgrMsgThreads, WhatAReplyCarriesBelongsToTheDispatchOfItsThread) {
  VQMgrMsg* slot = VQMgrMsg::GetInstance();
  slot->SetReplyId(3);  // no reply is being dispatched: nobody hears it
  VQMgrMsg::DispatchScope outer;
  slot->SetReplyId(5);
  slot->SetReplyText("outer");
  {
    VQMgrMsg::DispatchScope inner;
    slot->SetReplyId(7);
    const VQReplyCarried carried = inner.TakeCarried();
    EXPECT_EQ(carried.id, 7);
    EXPECT_EQ(carried.text, "");
  }
  std::thread([slot] { slot->SetReplyId(9); }).join();  // another thread's dispatch
  const VQReplyCarried carried = outer.TakeCarried();
  EXPECT_EQ(carried.id, 5);
  EXPECT_EQ(carried.text, "outer");
}

TEST(MgrMsgThreads, TheIdARequestNamedIsSeenInTheDispatchOfItsReplyOnly) {
  VQMgrMsg* slot = VQMgrMsg::GetInstance();
  EXPECT_EQ(slot->GetNamedId(), 0);  // no reply is being dispatched
  VQMgrMsg::DispatchScope outer(5);
  EXPECT_EQ(slot->GetNamedId(), 5);
  {
    VQMgrMsg::DispatchScope inner(7);
    EXPECT_EQ(slot->GetNamedId(), 7);
  }
  {
    VQMgrMsg::DispatchScope namesNone;
    EXPECT_EQ(slot->GetNamedId(), 0);
  }
  int elsewhere = -1;
  std::thread([slot, &elsewhere] { elsewhere = slot->GetNamedId(); }).join();  // another thread
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(slot->GetNamedId(), 5);
}

}  // namespace
