#include "managers/terminal_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/callback_log.h"
#include "support/centre_fanout.h"
#include "xml/xml_util.h"

namespace {

using Log = CallbackLog<VQTerminal>;
using qwlpeer::XmlBody;

const char kFullTerminal[] =
    R"(<Terminal id="12" name="Hall &amp; Gate" type="3" status="5" context="ctx" volume="150" power="2")"
    R"( ip="10.0.0.7" last="-4" defaultPower="7" defaultVolumn="101" isDefault="1" taskType="26")"
    R"( taskID="900" media="a.mp3" strategy_id="41" />)";

class TerminalManageThreads : public CentreManagerTest<VQTerminalManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    manager_.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  }
};

TEST(TerminalManageRequests, ExactTexts) {
  const int ids[] = {1, 2, 3};
  const struct {
    std::string built;
    const char* expected;
  } cases[] = {
      {VQTerminalManage::BuildGetListRequest(5), "GET QWL/1.0\r\nCSeq: 5\r\nData: TerminalList\r\n\r\n"},
      {VQTerminalManage::BuildSetVolumeRequest(6, "01", 12, 50),
       "SET QWL/1.0\r\nCSeq: 6\r\nType: 01\r\nId: 12\r\nVolume: 50\r\n\r\n"},
      {VQTerminalManage::BuildSetTerminalsVolumeRequest(7, "01", ids, 3, 40),
       "SET QWL/1.0\r\nCSeq: 7\r\nType: 01\r\nOption: 1,2,3\r\nVolume: 40\r\n\r\n"},
      {VQTerminalManage::BuildSetPowerRequest(8, "01", 12, 1),
       "SET QWL/1.0\r\nCSeq: 8\r\nType: 01\r\nId: 12\r\nPower: 1\r\n\r\n"},
      {VQTerminalManage::BuildKeepPowerRequest(9, "01", 12, 0),
       "KEEP QWL/1.0\r\nCSeq: 9\r\nType: 01\r\nId: 12\r\nPower: 0\r\n\r\n"},
      {VQTerminalManage::BuildKeepVolumeRequest(10, "01", 12, 30),
       "KEEP QWL/1.0\r\nCSeq: 10\r\nType: 01\r\nId: 12\r\nVolume: 30\r\n\r\n"},
      {VQTerminalManage::BuildSetName(11, "01", 12, "Hall"),
       "SET QWL/1.0\r\nCSeq: 11\r\nType: 01\r\nId: 12\r\nName: Hall\r\n\r\n"},
      {VQTerminalManage::BuildDeleteByType(12, "01", 12), "DELETE QWL/1.0\r\nCSeq: 12\r\nType: 01\r\nId: 12\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(TerminalManageRequests, UpdateCarriesTheWholeRecord) {
  VQTerminal t;
  std::memset(&t, 0, sizeof t);
  t.head.id = 12;
  std::strcpy(t.head.name, "A&B");
  std::strcpy(t.head.ip, "10.0.0.7");
  t.head.type = 3;
  t.head.status = 1;
  t.volume = 60;
  t.power = 9;
  t.defaultVolumn = 20;
  t.isDefault = 1;
  t.strategy_id = -2;
  const std::string body =
      XmlBody(R"(<Terminal id="12" name="A&amp;B" type="3" status="1" context="" volume="60" power="1")"
              R"( ip="10.0.0.7" last="0" defaultPower="0" defaultVolumn="20" isDefault="1" taskType="0")"
              R"( taskID="0" media="" strategy_id="-2" />)");
  EXPECT_EQ(VQTerminalManage::BuildTerminalXml(&t), body);
  EXPECT_EQ(VQTerminalManage::BuildUpdateRequest(4, &t),
            "SET QWL/1.0\r\nCSeq: 4\r\nData: Terminal\r\nId: 12\r\nContextLength: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST(TerminalManageRequests, RefusedTextsGiveNoRequest) {
  const int ids[] = {1};
  EXPECT_EQ(VQTerminalManage::BuildUpdateRequest(1, nullptr), "");
  EXPECT_EQ(VQTerminalManage::BuildTerminalXml(nullptr), "");
  EXPECT_EQ(VQTerminalManage::BuildSetName(1, "01", 2, "Hall\r\nId: 9"), "");
  EXPECT_EQ(VQTerminalManage::BuildSetName(1, "01\n", 2, "Hall"), "");
  EXPECT_EQ(VQTerminalManage::BuildSetVolumeRequest(1, "0\r1", 2, 3), "");
  EXPECT_EQ(VQTerminalManage::BuildSetTerminalsVolumeRequest(1, "\n", ids, 1, 3), "");
  EXPECT_EQ(VQTerminalManage::BuildDeleteByType(1, "01\r\n", 2), "");
}

TEST_F(TerminalManageThreads, ListReplyDeliversEveryFieldByItsRule) {
  fanout_.Reply(VQTerminalManage::kListCode, true, XmlBody(std::string("<TerminalList>") + kFullTerminal + "</TerminalList>"));
  ASSERT_EQ(Log::lists.size(), 1u);
  ASSERT_EQ(Log::lists[0].records.size(), 1u);
  const VQTerminal& t = Log::lists[0].records[0];
  EXPECT_EQ(t.head.id, 12);
  EXPECT_STREQ(t.head.name, "Hall & Gate");
  EXPECT_EQ(t.head.type, 3);
  EXPECT_EQ(t.head.status, 5);  // a plain number here
  EXPECT_STREQ(t.context, "ctx");
  EXPECT_EQ(t.volume, 100);
  EXPECT_EQ(t.power, 1);
  EXPECT_STREQ(t.head.ip, "10.0.0.7");
  EXPECT_EQ(t.last, -4);
  EXPECT_EQ(t.defaultPower, 1);
  EXPECT_EQ(t.defaultVolumn, 100);
  EXPECT_EQ(t.isDefault, 1);
  EXPECT_EQ(t.taskType, 26);
  EXPECT_EQ(t.taskID, 900);
  EXPECT_STREQ(t.media, "a.mp3");
  EXPECT_EQ(t.strategy_id, 41);
}

TEST_F(TerminalManageThreads, AbsentAttributesGiveZeroesAndNegativeVolumesStay) {
  fanout_.Reply(VQTerminalManage::kListCode, true,
                XmlBody(R"(<TerminalList><Terminal volume="-5" /><Terminal id="2" /></TerminalList>)"));
  ASSERT_EQ(Log::lists.size(), 1u);
  ASSERT_EQ(Log::lists[0].records.size(), 2u);
  VQTerminal zero;
  std::memset(&zero, 0, sizeof zero);
  zero.volume = -5;
  EXPECT_EQ(std::memcmp(&Log::lists[0].records[0], &zero, sizeof zero), 0);  // padding too
  EXPECT_EQ(Log::lists[0].records[1].head.id, 2);
  EXPECT_EQ(Log::lists[0].records[1].volume, 0);
}

TEST_F(TerminalManageThreads, TextsAreCutToTheirFieldsAndKeepTheirBytes) {
  const std::string longName(200, 'n');
  const std::string longIp(40, '1');
  const std::string gbk = "\xD6\xD0\xCE\xC4%d%s";
  fanout_.Reply(VQTerminalManage::kListCode, true,
                XmlBody("<TerminalList><Terminal name=\"" + longName + "\" ip=\"" + longIp + "\" context=\"" +
                        std::string(300, 'c') + "\" media=\"" + gbk + "\" /></TerminalList>"));
  ASSERT_EQ(Log::lists.size(), 1u);
  const VQTerminal& t = Log::lists[0].records.at(0);
  EXPECT_EQ(std::string(t.head.name), longName.substr(0, 128));
  EXPECT_EQ(std::string(t.head.ip), longIp.substr(0, 32));
  EXPECT_EQ(std::strlen(t.context), 255u);
  EXPECT_EQ(std::string(t.media), gbk);
}

TEST_F(TerminalManageThreads, MissingOrEmptyListGivesNullAndZero) {
  for (const std::string& body : {XmlBody("<TerminalList></TerminalList>"), XmlBody("<Other />"), std::string()}) {
    Log::Reset();
    fanout_.Reply(VQTerminalManage::kListCode, true, body);
    ASSERT_EQ(Log::lists.size(), 1u) << body;
    EXPECT_TRUE(Log::lists[0].nullArray);
    EXPECT_TRUE(Log::lists[0].records.empty());
  }
}

TEST_F(TerminalManageThreads, PushedListCallsThePushedCallbackPerTerminal) {
  const std::string body =
      XmlBody(R"(<TerminalList><Terminal id="1" /><Terminal id="2" /><Terminal id="3" /></TerminalList>)");
  fanout_.Reply(VQTerminalManage::kListCode, true, body);
  ASSERT_EQ(Log::lists.size(), 1u);
  EXPECT_EQ(Log::lists[0].records.size(), 3u);

  fanout_.Push("Cap", body);  // the Data header does not matter, the root does
  ASSERT_EQ(Log::ones.size(), 3u);
  EXPECT_EQ(Log::ones[0].head.id, 1);
  EXPECT_EQ(Log::ones[2].head.id, 3);
  EXPECT_EQ(Log::lists.size(), 1u);
}

TEST_F(TerminalManageThreads, PushesOfOtherRootsOrWithoutDeclarationAreIgnored) {
  fanout_.PushData(R"(<TerminalList><Terminal id="1" /></TerminalList>)");
  fanout_.PushData(XmlBody(R"(<CapList><Terminal id="1" /></CapList>)"));
  fanout_.PushData(XmlBody(R"(<TerminalList></TerminalList>)"));
  EXPECT_TRUE(Log::ones.empty());
}

TEST_F(TerminalManageThreads, DeletionsByTheTypeZeroOne) {
  fanout_.Delete("Terminal", 12);
  fanout_.Delete("01 ", 12);
  fanout_.Delete("01", 12);
  EXPECT_EQ(Log::deleted, std::vector<int>{12});
}

TEST_F(TerminalManageThreads, OwnedCodesReleaseTheWaitAndErrorsCallNothing) {
  for (int code = VQTerminalManage::kVolumeCode; code <= VQTerminalManage::kKeepVolumeCode; ++code)
    EXPECT_EQ(fanout_.Reply(code, true), kSendOk) << code;
  for (int code = VQTerminalManage::kListCode; code <= VQTerminalManage::kKeepVolumeCode; ++code)
    EXPECT_EQ(fanout_.Reply(code, false), kSendErrorReply) << code;
  EXPECT_TRUE(Log::lists.empty());
}

TEST_F(TerminalManageThreads, UpdateCodeIsNotOwnedButTheReplyStillReleasesTheWait) {
  const std::string body = XmlBody(R"(<TerminalList><Terminal id="1" /></TerminalList>)");
  EXPECT_EQ(fanout_.Reply(VQTerminalManage::kUpdateCode, true, body), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQTerminalManage::kUpdateCode, false), kSendErrorReply);
  EXPECT_TRUE(Log::lists.empty());
  EXPECT_TRUE(Log::ones.empty());
}

TEST_F(TerminalManageThreads, NullCallbacksKeepTheStoredOnes) {
  manager_.SetCallbacks(nullptr, nullptr, nullptr);
  fanout_.Reply(VQTerminalManage::kListCode, true, XmlBody("<TerminalList />"));
  fanout_.Delete("01", 3);
  EXPECT_EQ(Log::lists.size(), 1u);
  EXPECT_EQ(Log::deleted, std::vector<int>{3});
}

// Every callback starts null: a list reply, a push and a deletion before any is set are
// handled without them (calling one would crash the run thread), and the wait of the
// request ends. Set afterwards, the callbacks hear of the same messages.
TEST(TerminalManageNoCallbacksThreads, MessagesBeforeTheCallbacksAreSetAreHandledWithoutThem) {
  CentreFanout fanout;
  ASSERT_TRUE(fanout.IsOnline());
  const std::string list = XmlBody(R"(<TerminalList><Terminal id="4" /></TerminalList>)");
  const auto send = [&] {
    EXPECT_EQ(fanout.Reply(VQTerminalManage::kListCode, true, list), kSendOk);
    fanout.PushData(list);
    fanout.Delete("01", 1);
  };
  send();
  Log::Reset();
  fanout.Manager<VQTerminalManage>().SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  send();
  EXPECT_EQ(Log::lists.size(), 1u);
  EXPECT_EQ(Log::ones.size(), 1u);
  EXPECT_EQ(Log::deleted, std::vector<int>{1});
}

// The first-child reader goes by rules of its own, unlike the list reader.
TEST(TerminalManageFirstChild, ReadsOnlyTheFirstTerminalByItsOwnRules) {
  const struct {
    const char* attributes;
    int status, type, volume, defaultVolumn;
    uint8_t power, defaultPower;
  } cases[] = {
      {R"(status="4" type="3" volume="150" defaultVolumn="101" power="1" defaultPower="1")", 4, 0, 150, 101, 1, 1},
      {R"(status="3" power="2" defaultPower="-1")", 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TiXmlDocument doc;
    xml::Parse(doc, XmlBody(std::string(R"(<TerminalList><Terminal id="7" name="first" )") + c.attributes +
                            R"( /><Terminal id="8" /></TerminalList>)"));
    const auto first = VQTerminalManage::ParseFirstTerminal(doc);
    const VQTerminal& t = first->Get();
    EXPECT_EQ(t.head.id, 7) << c.attributes;
    EXPECT_STREQ(t.head.name, "first");
    EXPECT_EQ(t.head.status, c.status) << c.attributes;
    EXPECT_EQ(t.head.type, c.type) << c.attributes;
    EXPECT_EQ(t.volume, c.volume) << c.attributes;
    EXPECT_EQ(t.defaultVolumn, c.defaultVolumn) << c.attributes;
    EXPECT_EQ(t.power, c.power) << c.attributes;
    EXPECT_EQ(t.defaultPower, c.defaultPower) << c.attributes;
  }
  for (const char* body : {"<TerminalList />", "<Other><Terminal id=\"7\" /></Other>"}) {
    TiXmlDocument doc;
    xml::Parse(doc, XmlBody(body));
    EXPECT_EQ(VQTerminalManage::ParseFirstTerminal(doc)->Get().head.id, 0) << body;
  }
}

TEST_F(TerminalManageThreads, ClearedCallbacksHearNothing) {
  EXPECT_EQ(manager_.GetReservedValue(), -1);
  manager_.ClearCallbacks();
  const std::string list = XmlBody(R"(<TerminalList><Terminal id="4" /></TerminalList>)");
  EXPECT_EQ(fanout_.Reply(VQTerminalManage::kListCode, true, list), kSendOk);
  fanout_.PushData(list);
  fanout_.Delete("01", 1);
  EXPECT_TRUE(Log::lists.empty());
  EXPECT_TRUE(Log::ones.empty());
  EXPECT_TRUE(Log::deleted.empty());
}

}  // namespace
