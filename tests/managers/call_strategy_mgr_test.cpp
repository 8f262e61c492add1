#include "managers/call_strategy_mgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/callback_log.h"
#include "support/centre_fanout.h"

namespace {

struct StrategyCopy {
  explicit StrategyCopy(const YVCallStrategy& s)
      : id(s.id), name(s.name), userId(s.user_id), ids(s.ids, s.ids + (s.ids ? s.count : 0)), count(s.count) {}
  int id;
  std::string name;
  int userId;
  std::vector<int32_t> ids;
  int count;
};

using Log = CallbackLog<YVCallStrategy, StrategyCopy>;
using qwlpeer::XmlBody;

class CallStrategyMgrThreads : public CentreManagerTest<YVCallStrategyMgr> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    manager_.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  }
};

TEST(CallStrategyMgrRequests, ExactTexts) {
  int32_t ids[] = {7, 8};
  YVCallStrategy s;
  std::memset(&s, 0, sizeof s);
  s.id = 2;
  std::strcpy(s.name, "Night");
  s.user_id = 5;
  s.ids = ids;
  s.count = 2;
  const std::string body = XmlBody(R"(<CallStrategy id="2" name="Night" user_id="5"><t id="7" /><t id="8" /></CallStrategy>)");
  const std::string length = std::to_string(body.size());
  EXPECT_EQ(YVCallStrategyMgr::BuildCallStrategyXml(&s), body);
  EXPECT_EQ(YVCallStrategyMgr::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: CallStrategys\r\n\r\n");
  EXPECT_EQ(YVCallStrategyMgr::BuildAddRequest(2, &s),
            "ADD QWL/1.0\r\nCSeq: 2\r\nData: CallStrategys\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(YVCallStrategyMgr::BuildUpdateRequest(3, &s),
            "SET QWL/1.0\r\nCSeq: 3\r\nData: CallStrategys\r\nId: 2\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(YVCallStrategyMgr::BuildDeleteRequest(4, 2),
            "DELETE QWL/1.0\r\nCSeq: 4\r\nData: CallStrategys\r\nId: 2\r\n\r\n");
  s.id = 100;
  s.count = 0;
  EXPECT_EQ(YVCallStrategyMgr::BuildCallStrategyXml(&s), XmlBody(R"(<CallStrategy name="Night" user_id="5" />)"));
  EXPECT_EQ(YVCallStrategyMgr::BuildAddRequest(2, nullptr), "");
}

TEST_F(CallStrategyMgrThreads, ListOnOneLineWithNamesCutTo35) {
  fanout_.Reply(YVCallStrategyMgr::kListCode, true,
                XmlBody(R"(<CallStrategys><CallStrategy id="1" name=")" + std::string(60, 'n') +
                        R"(" user_id="3"><t id="4" /><t id="5" /></CallStrategy><CallStrategy id="2" />)"
                        R"(<CallStrategy id="3" /></CallStrategys>)"));
  ASSERT_EQ(Log::lists.size(), 1u);
  const auto& strategies = Log::lists[0].records;
  ASSERT_EQ(strategies.size(), 3u);
  EXPECT_EQ(strategies[0].name, std::string(35, 'n'));
  EXPECT_EQ(strategies[0].userId, 3);
  EXPECT_EQ(strategies[0].ids, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(strategies[1].count, 0);
  EXPECT_TRUE(strategies[1].ids.empty());
  EXPECT_EQ(strategies[2].id, 3);
}

TEST_F(CallStrategyMgrThreads, EmptyOrMissingListGivesNullAndZero) {
  fanout_.Reply(YVCallStrategyMgr::kListCode, true, XmlBody("<CallStrategys />"));
  fanout_.Reply(YVCallStrategyMgr::kListCode, true, XmlBody("<BroadcastRegions />"));
  ASSERT_EQ(Log::lists.size(), 2u);
  EXPECT_TRUE(Log::lists[0].nullArray);
  EXPECT_TRUE(Log::lists[1].nullArray);
}

TEST_F(CallStrategyMgrThreads, AddWritesBackItsOwnReplyAndPushesDoNotChangeIt) {
  EXPECT_EQ(fanout_.Carried(YVCallStrategyMgr::kAddCode, XmlBody(R"(<CallStrategy id="11" />)")).id, 11);
  EXPECT_TRUE(Log::ones.empty());  // the add reply calls nothing
  fanout_.PushData(XmlBody(R"(<CallStrategy id="12" name="pushed" />)"));
  EXPECT_EQ(fanout_.Carried(YVCallStrategyMgr::kAddCode, XmlBody("<CallStrategys />")).id, 0);
  ASSERT_EQ(Log::ones.size(), 1u);
  EXPECT_EQ(Log::ones[0].id, 12);
}

TEST_F(CallStrategyMgrThreads, UpdateReplyPushesAndDeletions) {
  fanout_.Reply(YVCallStrategyMgr::kUpdateCode, true, XmlBody(R"(<CallStrategy id="4" user_id="9" />)"));
  fanout_.Reply(YVCallStrategyMgr::kUpdateCode, true, XmlBody("<Other />"));
  fanout_.PushData(XmlBody(R"(<Region id="1" />)"));
  fanout_.PushData(XmlBody(R"(<BroadcastRegions><Region id="1" /></BroadcastRegions>)"));
  ASSERT_EQ(Log::ones.size(), 1u);
  EXPECT_EQ(Log::ones[0].userId, 9);
  fanout_.Delete("CallStrategys", 3);
  fanout_.Delete("CallStrategy", 4);
  EXPECT_EQ(Log::deleted, std::vector<int>{3});
  EXPECT_EQ(fanout_.Reply(YVCallStrategyMgr::kDeleteCode, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(YVCallStrategyMgr::kUpdateCode, false), kSendErrorReply);
}

YVCallStrategy MakeStrategy(int id, const char* name, int userId, int32_t* ids, int count) {
  YVCallStrategy s;
  std::memset(&s, 0, sizeof s);
  s.id = id;
  std::strcpy(s.name, name);
  s.user_id = userId;
  s.ids = ids;
  s.count = count;
  return s;
}

TEST(CallStrategyMgrLists, SetListRequestAndListsDifferByContentNotById) {
  int32_t ids[] = {7};
  const std::vector<YVCallStrategy> list = {MakeStrategy(100, "a", 5, ids, 1), MakeStrategy(3, "b", 0, nullptr, 0)};
  const std::string body = XmlBody(R"(<CallStrategys><CallStrategy name="a" user_id="5"><t id="7" /></CallStrategy>)"
                                   R"(<CallStrategy id="3" name="b" user_id="0" /></CallStrategys>)");
  EXPECT_EQ(YVCallStrategyMgr::BuildSetListRequest(2, &list),
            "SET QWL/1.0\r\nCSeq: 2\r\nData: CallStrategys\r\nContextLength: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
  EXPECT_EQ(YVCallStrategyMgr::BuildSetListRequest(2, nullptr), "");

  const std::vector<YVCallStrategy> otherId = {MakeStrategy(1, "a", 5, ids, 1), list[1]};
  const std::vector<YVCallStrategy> otherUser = {MakeStrategy(100, "a", 6, ids, 1), list[1]};
  EXPECT_EQ(YVCallStrategyMgr::StrategyListsDiffer(&list, &otherId), 0);
  EXPECT_EQ(YVCallStrategyMgr::StrategyListsDiffer(&list, &otherUser), -1);
  EXPECT_EQ(YVCallStrategyMgr::StrategyListsDiffer(&list, nullptr), -1);

  // Names that fill their field without a terminator are compared within the field, not
  // into the id pointers behind them.
  int32_t sameIds[] = {7};
  std::vector<YVCallStrategy> full = {list[0]};
  std::vector<YVCallStrategy> fullElsewhere = {MakeStrategy(100, "a", 5, sameIds, 1)};
  std::memset(full[0].name, 'n', sizeof full[0].name);
  std::memset(fullElsewhere[0].name, 'n', sizeof fullElsewhere[0].name);
  EXPECT_EQ(YVCallStrategyMgr::StrategyListsDiffer(&full, &fullElsewhere), 0);
}

TEST(CallStrategyMgrLists, AssignGivesTheTargetIdsOfItsOwnAlsoOntoItself) {
  const std::vector<int32_t> expected = {4, 5};
  YVCallStrategy source = MakeStrategy(1, "s", 2, new int32_t[2]{4, 5}, 2);
  YVCallStrategy target = MakeStrategy(9, "t", 0, new int32_t[1]{8}, 1);
  YVCallStrategyMgr::AssignStrategy(target, source);
  EXPECT_NE(target.ids, source.ids);
  YVCallStrategyMgr::AssignStrategy(source, source);
  EXPECT_EQ(StrategyCopy(source).ids, expected);
  delete[] source.ids;
  EXPECT_EQ(StrategyCopy(target).ids, expected);
  EXPECT_EQ(StrategyCopy(target).name, "s");

  const std::vector<YVCallStrategy> list = {target};
  xml::RecordArray<YVCallStrategy> array = YVCallStrategyMgr::ListToArray(&list);
  ASSERT_EQ(array.size(), 1);
  EXPECT_NE(array[0].ids, target.ids);
  YVCallStrategyMgr::DeleteStrategyRecord(new YVCallStrategy(target));  // frees the target's ids
}

TEST(CallStrategyMgrLists, ListErrorTellsNoList) {
  Log::Reset();
  YVCallStrategyMgr manager;
  manager.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  manager.OnListError(YVCallStrategyMgr::kDeleteCode);
  manager.OnListError(YVCallStrategyMgr::kListCode);
  ASSERT_EQ(Log::lists.size(), 1u);
  EXPECT_TRUE(Log::lists[0].nullArray);
}

}  // namespace
