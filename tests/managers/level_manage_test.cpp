#include "managers/level_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/callback_log.h"
#include "support/centre_fanout.h"

namespace {

using Log = CallbackLog<VQLevel>;
using qwlpeer::XmlBody;

VQLevel MakeLevel(uint16_t id, const char* name, uint16_t lv, uint16_t type) {
  VQLevel level;
  std::memset(&level, 0, sizeof level);
  level.id = id;
  std::strcpy(level.name, name);
  level.lv = lv;
  level.type = type;
  return level;
}

TEST(LevelManageRequests, ExactTexts) {
  const VQLevel level = MakeLevel(3, "Top <1>", 5, 2);
  const std::string body = XmlBody(R"(<Level id="3" name="Top &lt;1&gt;" lv="5" type="2" />)");
  const std::string length = std::to_string(body.size());
  EXPECT_EQ(VQLevelManage::BuildLevelXml(&level), body);
  EXPECT_EQ(VQLevelManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: LevelList\r\n\r\n");
  EXPECT_EQ(VQLevelManage::BuildAddRequest(2, &level),
            "ADD QWL/1.0\r\nCSeq: 2\r\nData: Level\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(VQLevelManage::BuildUpdateRequest(3, &level),
            "SET QWL/1.0\r\nCSeq: 3\r\nData: Level\r\nId: 3\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(VQLevelManage::BuildDeleteRequest(4, 3), "DELETE QWL/1.0\r\nCSeq: 4\r\nType: Level\r\nId: 3\r\n\r\n");
  const VQLevel two[] = {level, MakeLevel(65535, "", 0, 65535)};
  const std::string list =
      XmlBody(R"(<LevelList><Level id="3" name="Top &lt;1&gt;" lv="5" type="2" /><Level id="65535" name="" lv="0" type="65535" /></LevelList>)");
  EXPECT_EQ(VQLevelManage::BuildSetListRequest(5, two, 2),
            "SET QWL/1.0\r\nCSeq: 5\r\nData: LevelList\r\nContextLength: " + std::to_string(list.size()) + "\r\n\r\n" + list);
  EXPECT_EQ(VQLevelManage::BuildLevelListXml(nullptr, 0), XmlBody("<LevelList />"));
  EXPECT_EQ(VQLevelManage::BuildSetListRequest(5, nullptr, 1), "");
  EXPECT_EQ(VQLevelManage::BuildAddRequest(2, nullptr), "");
  EXPECT_EQ(VQLevelManage::BuildUpdateRequest(3, nullptr), "");
}

class LevelManageThreads : public CentreManagerTest<VQLevelManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    manager_.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  }
};

TEST_F(LevelManageThreads, ListReplyReadsEveryLevelWithItsDefaults) {
  EXPECT_EQ(fanout_.Reply(VQLevelManage::kListCode, true,
                          XmlBody(R"(<LevelList><Level id="65537" name=")" + std::string(40, 'n') +
                                  R"(" lv="-1" type="7" /><Level /></LevelList>)")),
            kSendOk);
  ASSERT_EQ(Log::lists.size(), 1u);
  const auto& levels = Log::lists[0].records;
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].id, 1);  // the low 16 bits
  EXPECT_EQ(std::string(levels[0].name), std::string(32, 'n'));
  EXPECT_EQ(levels[0].lv, 65535);
  EXPECT_EQ(levels[0].type, 7);
  EXPECT_EQ(levels[1].id, 65535);
  EXPECT_STREQ(levels[1].name, "");
  EXPECT_EQ(levels[1].lv, 10);
  EXPECT_EQ(levels[1].type, 1);
  EXPECT_EQ(VQLevelManage::BuildLevelXml(&levels[1]), XmlBody(R"(<Level id="65535" name="" lv="10" type="1" />)"));
}

TEST_F(LevelManageThreads, AListReplyWithoutItsListTellsNullAndSucceeds) {
  EXPECT_EQ(fanout_.Reply(VQLevelManage::kListCode, true, XmlBody(R"(<Level id="1" />)")), kSendOk);
  ASSERT_EQ(Log::lists.size(), 1u);
  EXPECT_TRUE(Log::lists[0].nullArray);
  EXPECT_EQ(fanout_.Reply(VQLevelManage::kListCode, true, XmlBody("<LevelList />")), kSendOk);
  EXPECT_EQ(Log::lists.size(), 2u);
  for (int code : {VQLevelManage::kAddCode, VQLevelManage::kUpdateCode, VQLevelManage::kSetListCode, VQLevelManage::kDeleteCode})
    EXPECT_EQ(fanout_.Reply(code, true), kSendOk) << code;
  EXPECT_EQ(Log::lists.size(), 2u);
}

TEST_F(LevelManageThreads, PushesAndDeletionsWithoutAType) {
  fanout_.PushData(XmlBody(R"(<LevelList><Level id="4" name="a" /></LevelList>)"));
  fanout_.PushData(XmlBody(R"(<Level id="5" name="one" />)"));
  ASSERT_EQ(Log::lists.size(), 1u);
  ASSERT_EQ(Log::lists[0].records.size(), 1u);
  EXPECT_EQ(Log::lists[0].records[0].id, 4);
  ASSERT_EQ(Log::ones.size(), 1u);
  EXPECT_STREQ(Log::ones[0].name, "one");
  fanout_.Delete("", 6);
  fanout_.Delete("Level", 7);
  EXPECT_EQ(Log::deleted, std::vector<int>{6});
}

}  // namespace

namespace {

TEST(LevelManageMaintenance, ASingleLevelDocumentReadsIntoANewRecord) {
  const std::optional<VQLevel> level = VQLevelManage::ParseSingleLevel(XmlBody(R"(<Level id="65538" name="Top" />)"));
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->id, 2);
  EXPECT_STREQ(level->name, "Top");
  EXPECT_EQ(level->lv, 10);
  EXPECT_EQ(level->type, 1);
}

TEST(LevelManageMaintenance, OnlyATopLevelLevelElementIsALevel) {
  EXPECT_FALSE(VQLevelManage::ParseSingleLevel(XmlBody(R"(<LevelList><Level id="1" /></LevelList>)")).has_value());
  // A comment of that text is the first top-level node of the name, but holds no level.
  EXPECT_FALSE(VQLevelManage::ParseSingleLevel(XmlBody("<!--Level-->")).has_value());
  EXPECT_FALSE(VQLevelManage::ParseSingleLevel("").has_value());
}

}  // namespace
