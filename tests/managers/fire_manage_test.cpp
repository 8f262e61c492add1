#include "managers/fire_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "managers/task_record.h"
#include "support/callback_log.h"
#include "support/centre_fanout.h"
#include "xml/xml_util.h"

namespace {

using qwlpeer::XmlBody;

struct RegionCopy {
  int i;
  std::string m;
  std::vector<int32_t> terminals;
  bool terminalsNull;
  bool operator==(const RegionCopy& o) const {
    return i == o.i && m == o.m && terminals == o.terminals && terminalsNull == o.terminalsNull;
  }
};

// What a fire callback received, kept past the call.
struct FireCopy {
  explicit FireCopy(const VQFire& f)
      : id(f.head.id), ip(f.head.ip), name(f.head.name), status(f.head.status), type(f.head.type), memo(f.memo),
        FireStatus(f.FireStatus), hasRegion(f.hasRegion), regionCount(f.regionCount),
        regionsNull(f.regions == nullptr), fireType(f.fireType) {
    QWLTask fresh;
    tasks::InitTask(fresh);
    for (int k = 0; f.regions && k < f.regionCount; ++k) {
      const QWLTask& task = f.regions[k].task;
      regions.push_back({f.regions[k].i, f.regions[k].m,
                         std::vector<int32_t>(task.terminal_ids, task.terminal_ids + (task.terminal_ids ? task.terminal_count : 0)),
                         task.terminal_ids == nullptr});
      // Apart from its terminals, a region's task is a new task.
      QWLTask rest = tasks::ScalarsOf(task);
      newTasks = newTasks && std::memcmp(&rest, &fresh, sizeof rest) == 0;
    }
  }
  int id;
  std::string ip, name;
  int status, type;
  std::string memo;
  int FireStatus, hasRegion, regionCount;
  bool regionsNull;
  int fireType;
  std::vector<RegionCopy> regions;
  bool newTasks = true;
};

using Log = CallbackLog<VQFire, FireCopy>;
struct PushedFireCopy : FireCopy {
  using FireCopy::FireCopy;
};
using Pushed = CallbackLog<VQFire, PushedFireCopy>;

using FireManageThreads = OneAndPushedManagerTest<VQFireManage, Log, Pushed>;

VQFire MakeFire() {
  VQFire fire;
  std::memset(&fire, 0, sizeof fire);
  fire.head.id = 7;
  std::strcpy(fire.head.name, "Stair \xC2\xA5");
  fire.head.status = 1;
  std::strcpy(fire.head.ip, "10.0.0.9");
  std::strcpy(fire.memo, "not written");
  fire.FireStatus = 3;
  fire.fireType = 2;
  return fire;
}

TEST(FireManageRequests, ExactTexts) {
  VQFire fire = MakeFire();
  int32_t terminals[] = {10, 11};
  VQFireRegion regions[2];
  std::memset(regions, 0, sizeof regions);
  regions[0].i = 1;
  std::strcpy(regions[0].m, "North");
  regions[0].task.terminal_ids = terminals;
  regions[0].task.terminal_count = 2;
  regions[1].i = 2;
  fire.regions = regions;
  fire.regionCount = 2;
  const std::string body = XmlBody(
      "<Fire id=\"7\" name=\"Stair \xC2\xA5\" status=\"1\" ip=\"10.0.0.9\"><FireRegion><r i=\"1\" m=\"North\">"
      R"(<Term i="10" /><Term i="11" /></r><r i="2" m="" /></FireRegion></Fire>)");
  VQFire bare = MakeFire();
  VQFire noRegions = MakeFire();
  noRegions.regionCount = 3;  // a count without an array
  VQFireRegion noTerminals[1];
  std::memset(noTerminals, 0, sizeof noTerminals);
  noTerminals[0].task.terminal_count = 4;  // a count without an array
  VQFire regionWithoutTerminals = MakeFire();
  regionWithoutTerminals.regions = noTerminals;
  regionWithoutTerminals.regionCount = 1;
  const struct {
    std::string built;
    std::string expected;
  } cases[] = {
      {VQFireManage::BuildFireXml(&fire), body},
      {VQFireManage::BuildFireXml(&bare),
       XmlBody("<Fire id=\"7\" name=\"Stair \xC2\xA5\" status=\"1\" ip=\"10.0.0.9\"><FireRegion /></Fire>")},
      {VQFireManage::BuildUpdateRequest(5, &noRegions), ""},
      {VQFireManage::BuildUpdateRequest(5, &regionWithoutTerminals), ""},
      {VQFireManage::BuildUpdateRequest(5, &fire), Framed("SET QWL/1.0\r\nCSeq: 5\r\nData: Fire\r\nId: 7\r\n", body)},
      {VQFireManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: FireList\r\n\r\n"},
      {VQFireManage::BuildGetByIdRequest(2, 7), "GET QWL/1.0\r\nCSeq: 2\r\nData: Fire\r\nId: 7\r\n\r\n"},
      {VQFireManage::BuildDeleteRequest(3, 7), "DELETE QWL/1.0\r\nCSeq: 3\r\nType: FR\r\nId: 7\r\n\r\n"},
      {VQFireManage::BuildRenameRequest(4, 7, "Hall"), "SET QWL/1.0\r\nCSeq: 4\r\nType: FR\r\nId: 7\r\nName: Hall\r\n\r\n"},
      {VQFireManage::BuildRenameRequest(4, 7, "a\nb"), ""},
      {VQFireManage::BuildUpdateRequest(5, nullptr), ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].built, cases[i].expected) << i;
}

// Reads a "Fire" element from its text.
struct ParsedFire {
  explicit ParsedFire(const std::string& element) {
    std::memset(&fire, 0xA5, sizeof fire);  // what ParseFire leaves of it shows
    fire.regions = nullptr;
    fire.regionCount = 0;
    xml::Parse(doc, XmlBody(element));
    VQFireManage::ParseFire(doc.FirstChildElement("Fire"), fire);
  }
  ~ParsedFire() {
    for (int k = 0; fire.regions && k < fire.regionCount; ++k) delete[] fire.regions[k].task.terminal_ids;
    delete[] fire.regions;
  }
  TiXmlDocument doc;
  VQFire fire;
};

TEST(FireManageReaders, FieldsAndTheNewRecordsUnreadMembers) {
  ParsedFire parsed("<Fire id=\"3\" type=\"4\" name=\"\xC9\xD5\" memo=\"" + std::string(300, 'm') +
                    R"(" status="3" FireStatus="2" ip="10.1.1.1" />)");
  const FireCopy fire(parsed.fire);
  EXPECT_EQ(fire.id, 3);
  EXPECT_EQ(fire.fireType, 4);
  EXPECT_EQ(fire.name, "\xC9\xD5");
  EXPECT_EQ(fire.memo, std::string(259, 'm'));
  EXPECT_EQ(fire.status, 0);
  EXPECT_EQ(fire.FireStatus, 2);
  EXPECT_EQ(fire.ip, "10.1.1.1");
  EXPECT_EQ(fire.type, 0);
  EXPECT_EQ(fire.hasRegion, 0);
  EXPECT_EQ(fire.regionCount, 0);
  // Nothing of what the record held before reaches the host: an absent "type" is 0.
  ParsedFire bare(R"(<Fire id="3" />)");
  EXPECT_EQ(bare.fire.fireType, 0);
  EXPECT_EQ(bare.fire.FireStatus, 0);
  EXPECT_EQ(bare.fire.memo[0], '\0');
  EXPECT_EQ(bare.fire.head.type, 0);
}

TEST(FireManageReaders, RegionsHoldTheTerminalsOfTheirElements) {
  ParsedFire parsed(
      R"(<Fire><FireRegion><r i="1" m="North"><Term i="10" /><x /><Other i="11" /></r><r i="2" />)"
      R"(<any i="3" m="South" /></FireRegion></Fire>)");
  const FireCopy fire(parsed.fire);
  EXPECT_EQ(fire.hasRegion, 1);
  EXPECT_EQ(fire.regions, (std::vector<RegionCopy>{{1, "North", {10, 11}, false}, {2, "", {}, true}, {3, "South", {}, true}}));
  EXPECT_TRUE(fire.newTasks);

  ParsedFire empty("<Fire><FireRegion /></Fire>");
  EXPECT_EQ(empty.fire.hasRegion, 1);
  EXPECT_EQ(empty.fire.regionCount, 0);
  EXPECT_EQ(empty.fire.regions, nullptr);
}

TEST(FireManageReaders, RegionsStopAtSixteen) {
  for (int count : {VQ_MAX_FIRE_REGIONS, VQ_MAX_FIRE_REGIONS + 1, 40}) {
    std::string rows;
    for (int k = 1; k <= count; ++k) rows += "<r i=\"" + std::to_string(k) + "\"><Term i=\"" + std::to_string(k) + "\" /></r>";
    ParsedFire parsed("<Fire><FireRegion>" + rows + "</FireRegion></Fire>");
    ASSERT_EQ(parsed.fire.regionCount, VQ_MAX_FIRE_REGIONS) << count;
    const VQFireRegion& last = parsed.fire.regions[VQ_MAX_FIRE_REGIONS - 1];
    EXPECT_EQ(last.i, VQ_MAX_FIRE_REGIONS);
    ASSERT_EQ(last.task.terminal_count, 1u);
    EXPECT_EQ(last.task.terminal_ids[0], VQ_MAX_FIRE_REGIONS);
  }
}

TEST(FireManageReaders, FirstChildOfTheListInANewRecord) {
  struct Case {
    const char* name;
    std::string body;
    int id;
    int hasRegion;
    std::vector<RegionCopy> regions;
  };
  const Case cases[] = {
      {"the first of two inputs, with its regions",
       XmlBody(R"(<FireList><Fire id="3" name="a"><FireRegion><r i="1" m="N"><Term i="10" /><Term i="11" /></r>)"
               R"(<r i="2" /></FireRegion></Fire><Fire id="4" /></FireList>)"),
       3, 1, {{1, "N", {10, 11}, false}, {2, "", {}, true}}},
      {"an input without regions", XmlBody(R"(<FireList><Fire id="5" /></FireList>)"), 5, 0, {}},
      {"an empty list", XmlBody("<FireList />"), 0, 0, {}},
      {"no list", XmlBody(R"(<Fire id="6" />)"), 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiXmlDocument doc;
    xml::Parse(doc, c.body);
    const auto first = VQFireManage::ParseFirstFire(doc);
    ASSERT_NE(first, nullptr);
    const FireCopy fire(first->Get());
    EXPECT_EQ(fire.id, c.id);
    EXPECT_EQ(fire.hasRegion, c.hasRegion);
    EXPECT_EQ(fire.regions, c.regions);
    EXPECT_TRUE(fire.newTasks);
  }
}

TEST_F(FireManageThreads, ListReplyGivesEveryInputWithItsRegions) {
  fanout_.Reply(VQFireManage::kListCode, true,
                XmlBody(R"(<FireList><Fire id="1" name="A" status="2" ip="1.2.3.4" type="5" FireStatus="1" memo="m">)"
                        R"(<FireRegion><r i="4" m="Hall"><Term i="7" /></r></FireRegion></Fire><Fire id="2" /></FireList>)"));
  ASSERT_EQ(Log::lists.size(), 1u);
  const auto& fires = Log::lists[0].records;
  ASSERT_EQ(fires.size(), 2u);
  EXPECT_EQ(fires[0].id, 1);
  EXPECT_EQ(fires[0].name, "A");
  EXPECT_EQ(fires[0].status, 2);
  EXPECT_EQ(fires[0].ip, "1.2.3.4");
  EXPECT_EQ(fires[0].fireType, 5);
  EXPECT_EQ(fires[0].FireStatus, 1);
  EXPECT_EQ(fires[0].memo, "m");
  EXPECT_EQ(fires[0].regions, (std::vector<RegionCopy>{{4, "Hall", {7}, false}}));
  EXPECT_TRUE(fires[0].newTasks);
  EXPECT_EQ(fires[1].id, 2);
  EXPECT_EQ(fires[1].hasRegion, 0);
  EXPECT_TRUE(fires[1].regionsNull);
  EXPECT_TRUE(Pushed::ones.empty());
}

TEST_F(FireManageThreads, EmptyListGivesAnArrayMissingListNone) {
  fanout_.Reply(VQFireManage::kListCode, true, XmlBody("<FireList />"));
  fanout_.Reply(VQFireManage::kListCode, true, XmlBody("<MicList />"));
  ASSERT_EQ(Log::lists.size(), 2u);
  EXPECT_FALSE(Log::lists[0].nullArray);
  EXPECT_TRUE(Log::lists[0].records.empty());
  EXPECT_TRUE(Log::lists[1].nullArray);
}

TEST_F(FireManageThreads, OneInputComesToThePushedCallback) {
  EXPECT_EQ(fanout_.Reply(VQFireManage::kOneCode, true, XmlBody(R"(<FireList><Fire id="7" /></FireList>)")), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQFireManage::kOneCode, true, XmlBody("<Fire id=\"8\" />")), kSendOk);
  ASSERT_EQ(Pushed::ones.size(), 1u);
  EXPECT_EQ(Pushed::ones[0].id, 7);
  EXPECT_TRUE(Log::ones.empty());
  EXPECT_TRUE(Log::lists.empty());
}

TEST_F(FireManageThreads, PushedListReachesThePushedCallbackInOrder) {
  fanout_.PushData(XmlBody(R"(<FireList><Fire id="5" /><Fire id="6"><FireRegion><r i="1" /></FireRegion></Fire></FireList>)"));
  ASSERT_EQ(Pushed::ones.size(), 2u);
  EXPECT_EQ(Pushed::ones[0].id, 5);
  EXPECT_EQ(Pushed::ones[1].id, 6);
  EXPECT_EQ(Pushed::ones[1].regionCount, 1);
  EXPECT_TRUE(Log::ones.empty());
}

TEST_F(FireManageThreads, DeletionsAndOwnedReplies) {
  fanout_.Delete("Fire", 4);
  fanout_.Delete("FR", 5);
  EXPECT_EQ(Log::deleted, std::vector<int>{5});
  for (int code : {VQFireManage::kDeleteCode, VQFireManage::kRenameCode, VQFireManage::kUpdateCode}) {
    EXPECT_EQ(fanout_.Reply(code, true), kSendOk) << code;
    EXPECT_EQ(fanout_.Reply(code, false), kSendErrorReply) << code;
  }
  EXPECT_EQ(fanout_.Reply(VQFireManage::kOneCode, false, XmlBody(R"(<FireList><Fire id="7" /></FireList>)")),
            kSendErrorReply);
  EXPECT_TRUE(Pushed::ones.empty());
}

}  // namespace
