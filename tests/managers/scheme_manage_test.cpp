#include "managers/scheme_manage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "peer/qwl_wire.h"
#include "support/callback_log.h"
#include "support/centre_fanout.h"

namespace {

using qwlpeer::XmlBody;
using Log = CallbackLog<VQScheme>;

VQScheme MakeScheme(int id, const char* name, int status) {
  VQScheme s;
  std::memset(&s, 0, sizeof s);
  s.Id = id;
  std::strcpy(s.SchemeName, name);
  std::strcpy(s.SchemeRemark, "r&d");
  s.Status = status;
  s.level = 3;
  s.type = 9;
  s.spare = 7;
  return s;
}

std::string WithBody(const std::string& head, const std::string& body) {
  return head + "ContextLength: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(SchemeManageRequests, EveryRequestOfEveryKind) {
  struct Kind {
    VQSchemeType kind;
    std::string listData;
    std::string single;
  };
  const Kind kinds[] = {{kScheme, "SchemeListData", "SchemeData"},
                        {kAmpScheme, "AmpSchemeListData", "AmpSchemeData"},
                        {kPowerScheme, "PowerSchemeListData", "PowerSchemeData"}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.single);
    const std::string type = std::to_string(k.kind);
    EXPECT_EQ(VQSchemeManage::BuildGetListRequest(1, k.kind), "GET QWL/1.0\r\nCSeq: 1\r\nData: " + k.listData + "\r\n\r\n");

    VQScheme added = MakeScheme(4, "evening", 0);
    const std::string addedBody = XmlBody("<" + k.single + R"( Id="4" SchemeName="evening" Status="1" SchemeRemark="r&amp;d" level="3" type=")" +
                                          type + R"(" />)");
    EXPECT_EQ(VQSchemeManage::BuildAddRequest(7, &added, k.kind),
              WithBody("ADD QWL/1.0\r\nData: " + k.single + "\r\nCSeq: 7\r\n", addedBody));
    EXPECT_EQ(added.Status, 1);
    EXPECT_EQ(added.type, k.kind);
    EXPECT_EQ(added.spare, 0);

    const std::string updateHead = "SET QWL/1.0\r\nCSeq: 8\r\nData: " + k.single + "\r\n";
    EXPECT_EQ(VQSchemeManage::BuildUpdateRequest(8, &added, k.kind), WithBody(updateHead, addedBody));
    const std::string toggled = XmlBody("<" + k.single + R"( Id="4" SchemeName="evening" Status="0" SchemeRemark="r&amp;d" level="3" type=")" +
                                        type + R"(" />)");
    EXPECT_EQ(VQSchemeManage::BuildToggleStatusRequest(8, &added, k.kind), WithBody(updateHead, toggled));
    EXPECT_EQ(added.Status, 0);
    added.Status = 5;
    VQSchemeManage::BuildToggleStatusRequest(8, &added, k.kind);
    EXPECT_EQ(added.Status, 0);
    VQSchemeManage::BuildToggleStatusRequest(8, &added, k.kind);
    EXPECT_EQ(added.Status, 1);

    EXPECT_EQ(VQSchemeManage::BuildDeleteRequest(9, &added, k.kind), "DELETE QWL/1.0\r\nCSeq: 9\r\nData: " + k.single + "\r\nId: 4\r\n\r\n");
    EXPECT_EQ(VQSchemeManage::BuildAddRequest(7, nullptr, k.kind), "");
    EXPECT_EQ(VQSchemeManage::BuildUpdateRequest(7, nullptr, k.kind), "");
    EXPECT_EQ(VQSchemeManage::BuildDeleteRequest(7, nullptr, k.kind), "");
    EXPECT_EQ(VQSchemeManage::BuildToggleStatusRequest(7, nullptr, k.kind), "");
  }
  VQScheme s = MakeScheme(1, "x", 0);
  EXPECT_EQ(VQSchemeManage::BuildGetListRequest(1, static_cast<VQSchemeType>(3)), "");
  EXPECT_EQ(VQSchemeManage::BuildAddRequest(1, &s, static_cast<VQSchemeType>(-1)), "");
  EXPECT_EQ(s.Status, 0);  // nothing changes for a kind outside the three
}

// Two second callbacks told apart by what they do (so that no optimiser folds them).
int g_secondCalls[2] = {};
void VQ_CALLBACK SecondA(const VQScheme*, int) { ++g_secondCalls[0]; }
void VQ_CALLBACK SecondB(const VQScheme*, int count) { g_secondCalls[1] += count; }

TEST(SchemeManageCallbacks, TheSecondCallbackIsKeptUnlessNull) {
  struct Step {
    VQSchemeListCallback given;
    VQSchemeListCallback stored;
  };
  const Step steps[] = {{&SecondA, &SecondA}, {nullptr, &SecondA}, {&SecondB, &SecondB}};
  VQSchemeManage manager;
  EXPECT_EQ(manager.GetSecondCallback(), nullptr);
  for (const Step& step : steps) {
    manager.SetCallbacks(&Log::List, step.given, &Log::One, &Log::Deleted);
    EXPECT_EQ(manager.GetSecondCallback(), step.stored);
  }
}

TEST(SchemeManageRequests, CodesOfTheKinds) {
  VQSchemeManage m;
  EXPECT_EQ(VQSchemeManage::CodeOf(kScheme, VQSchemeManage::kList), 76);
  EXPECT_EQ(VQSchemeManage::CodeOf(kAmpScheme, VQSchemeManage::kAdd), 81);
  EXPECT_EQ(VQSchemeManage::CodeOf(kPowerScheme, VQSchemeManage::kDelete), 87);
  std::vector<int> owned;
  for (int code = 76; code <= 87; ++code) owned.push_back(code);
  EXPECT_EQ(m.OwnedCodes(), owned);
}

class SchemeManageThreads : public CentreManagerTest<VQSchemeManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    manager_.SetCallbacks(&Log::List, nullptr, &Log::One, &Log::Deleted);
  }
};

TEST_F(SchemeManageThreads, ListRepliesReadTheSchemeListOnly) {
  fanout_.Reply(76, true,
                XmlBody(R"(<SchemeList><Scheme Id="1" SchemeName=")" + std::string(200, 'n') +
                        R"(" Status="2" level="4" type="0" SchemeRemark="a" /><Other Id="2" /></SchemeList>)"));
  fanout_.Reply(76, true, XmlBody("<SchemeList />"));
  fanout_.Reply(80, true, XmlBody(R"(<AmpSchemeList><AmpScheme Id="3" /></AmpSchemeList>)"));
  ASSERT_EQ(Log::lists.size(), 2u);
  const auto& rows = Log::lists[0].records;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Id, 1);
  EXPECT_EQ(std::string(rows[0].SchemeName), std::string(127, 'n'));
  EXPECT_EQ(rows[0].Status, 2);
  EXPECT_EQ(rows[0].level, 4);
  EXPECT_EQ(std::string(rows[0].SchemeRemark), "a");
  EXPECT_EQ(rows[1].Id, 2);
  EXPECT_TRUE(Log::lists[1].nullArray);
  EXPECT_TRUE(Log::lists[1].records.empty());
  EXPECT_TRUE(Log::ones.empty());
}

TEST_F(SchemeManageThreads, AddUpdateAndDeleteRepliesOfThePlainKindCallBack) {
  EXPECT_EQ(fanout_.Carried(77, XmlBody(R"(<Scheme Id="12" SchemeName="new" />)")).id, 12);
  EXPECT_EQ(fanout_.Carried(81, XmlBody(R"(<AmpScheme Id="13" />)")).id, 13);  // no callback
  EXPECT_EQ(fanout_.Reply(78, true, XmlBody(R"(<Scheme Id="14" level="2" />)")), kSendOk);
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[0].Id, 12);
  EXPECT_EQ(std::string(Log::ones[0].SchemeName), "new");
  EXPECT_EQ(Log::ones[1].Id, 14);
  EXPECT_EQ(Log::ones[1].level, 2);

  // A delete's reply tells the scheme it holds, else the id its own request named.
  EXPECT_EQ(fanout_.ReplyNaming(79, 5), kSendOk);
  EXPECT_EQ(fanout_.ReplyNaming(79, 5, XmlBody(R"(<Scheme Id="6" />)")), kSendOk);
  EXPECT_EQ(fanout_.ReplyNaming(83, 7), kSendOk);
  EXPECT_EQ(Log::deleted, (std::vector<int>{5, 6}));
  for (int code : {76, 77, 78, 79}) EXPECT_EQ(fanout_.Reply(code, false, XmlBody(R"(<Scheme Id="1" />)")), kSendErrorReply);
  EXPECT_EQ(Log::ones.size() + Log::lists.size() + Log::deleted.size(), 4u);
}

TEST_F(SchemeManageThreads, AnAddWithoutASchemeWritesBackNoEarlierId) {
  EXPECT_EQ(fanout_.Carried(77, XmlBody(R"(<Scheme Id="12" />)")).id, 12);
  VQReplyCarried deleted;
  EXPECT_EQ(fanout_.Reply(79, true, XmlBody(R"(<Scheme Id="5" />)"), &deleted, 5), kSendOk);
  EXPECT_EQ(deleted.id, 0);  // a delete carries no id back
  fanout_.PushData(XmlBody(R"(<Scheme Id="8" />)"));
  EXPECT_EQ(fanout_.Carried(77).id, 0);
  EXPECT_EQ(fanout_.Reply(78, true), kSendOk);
  ASSERT_EQ(Log::ones.size(), 2u);  // the first add and the push; no stale scheme
  EXPECT_EQ(Log::ones[1].Id, 8);
}

TEST_F(SchemeManageThreads, PushesOfEveryKindAndPlainDeletions) {
  fanout_.PushData(XmlBody(R"(<PowerScheme Id="2" SchemeName="p" />)"));
  fanout_.PushData(XmlBody(R"(<AmpScheme Id="3" />)"));
  fanout_.PushData(XmlBody(R"(<SchemeList><Scheme Id="4" /></SchemeList>)"));
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[0].Id, 2);
  EXPECT_EQ(std::string(Log::ones[0].SchemeName), "p");
  EXPECT_EQ(Log::ones[0].type, 0);  // nothing left from an earlier scheme
  EXPECT_EQ(Log::ones[1].Id, 3);
  fanout_.Delete("SchemeData", 3);
  fanout_.Delete("Scheme", 4);
  fanout_.Delete("AmpSchemeData", 5);
  fanout_.Delete("PowerSchemeData", 6);
  EXPECT_EQ(Log::deleted, (std::vector<int>{3, 5, 6}));  // the deletions of every kind
}

// A host thread builds deletes of other ids while the run thread reads replies and
// pushes: each delete reply without a scheme still tells the id its own request named,
// and nothing of the two is shared without synchronisation (run under ThreadSanitizer).
TEST_F(SchemeManageThreads, ConcurrentDeletesAndPushes) {
  std::atomic<bool> done{false};
  std::thread host([&] {
    VQScheme s = MakeScheme(1, "x", 1);
    for (int i = 0; !done.load(); ++i) {
      s.Id = 1000 + i;
      EXPECT_FALSE(VQSchemeManage::BuildDeleteRequest(i, &s, kScheme).empty());
      std::this_thread::yield();
    }
  });
  std::vector<int> named;
  for (int i = 0; i < 5; ++i) {
    fanout_.PushData(XmlBody(R"(<Scheme Id="2" />)"));
    named.push_back(10 + i);
    EXPECT_EQ(fanout_.ReplyNaming(79, named.back()), kSendOk);
    EXPECT_EQ(fanout_.Carried(77, XmlBody(R"(<Scheme Id="3" />)")).id, 3);
  }
  done = true;
  host.join();
  EXPECT_EQ(Log::deleted, named);
}

}  // namespace
