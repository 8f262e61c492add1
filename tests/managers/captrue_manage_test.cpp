#include "managers/captrue_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/callback_log.h"
#include "support/centre_fanout.h"
#include "xml/xml_util.h"

namespace {

using Log = CallbackLog<VQCap>;
using qwlpeer::XmlBody;

class CaptrueManageThreads : public CentreManagerTest<VQCaptrueManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    manager_.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  }
};

TEST(CaptrueManageRequests, ExactTexts) {
  VQCap cap;
  std::memset(&cap, 0, sizeof cap);
  cap.head.id = 4;
  std::strcpy(cap.head.name, "Line in");
  std::strcpy(cap.head.ip, "10.1.1.1");
  cap.head.status = 2;
  cap.head.type = 9;  // not carried
  cap.level = 3;
  cap.quality = 7;
  const std::string body =
      XmlBody(R"(<Cap id="4" name="Line in" level="3" ip="10.1.1.1" status="2" quality="7" />)");
  EXPECT_EQ(VQCaptrueManage::BuildCapXml(&cap), body);
  EXPECT_EQ(VQCaptrueManage::BuildUpdateRequest(9, &cap),
            "SET QWL/1.0\r\nCSeq: 9\r\nData: Cap\r\nId: 4\r\nContextLength: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
  EXPECT_EQ(VQCaptrueManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: CapList\r\n\r\n");
  EXPECT_EQ(VQCaptrueManage::BuildRenameRequest(2, 4, "Mic\xB0\xA1"),
            "SET QWL/1.0\r\nCSeq: 2\r\nType: Cap\r\nId: 4\r\nName: Mic\xB0\xA1\r\n\r\n");
  EXPECT_EQ(VQCaptrueManage::BuildDeleteRequest(3, 4), "DELETE QWL/1.0\r\nCSeq: 3\r\nType: Cap\r\nId: 4\r\n\r\n");
  EXPECT_EQ(VQCaptrueManage::BuildRenameRequest(2, 4, "a\nb"), "");
  EXPECT_EQ(VQCaptrueManage::BuildUpdateRequest(9, nullptr), "");
}

TEST_F(CaptrueManageThreads, ListReplyReadsStatusThroughItsFourValues) {
  fanout_.Reply(VQCaptrueManage::kListCode, true,
                XmlBody(R"(<CapList><Cap id="1" name="a" level="5" ip="1.2.3.4" status="3" quality="6" type="7" />)"
                        R"(<Cap id="2" status="8" /></CapList>)"));
  ASSERT_EQ(Log::lists.size(), 1u);
  ASSERT_EQ(Log::lists[0].records.size(), 2u);
  const VQCap& a = Log::lists[0].records[0];
  EXPECT_EQ(a.head.id, 1);
  EXPECT_STREQ(a.head.name, "a");
  EXPECT_EQ(a.level, 5);
  EXPECT_STREQ(a.head.ip, "1.2.3.4");
  EXPECT_EQ(a.head.status, 0);
  EXPECT_EQ(a.quality, 6);
  EXPECT_EQ(a.head.type, 0);  // not read
  EXPECT_EQ(Log::lists[0].records[1].head.status, 8);
}

TEST_F(CaptrueManageThreads, EmptyListGivesAnArrayMissingListNone) {
  fanout_.Reply(VQCaptrueManage::kListCode, true, XmlBody("<CapList></CapList>"));
  fanout_.Reply(VQCaptrueManage::kListCode, true, XmlBody("<TerminalList />"));
  ASSERT_EQ(Log::lists.size(), 2u);
  EXPECT_FALSE(Log::lists[0].nullArray);
  EXPECT_TRUE(Log::lists[0].records.empty());
  EXPECT_TRUE(Log::lists[1].nullArray);
}

TEST_F(CaptrueManageThreads, PushedListReachesThePushedCallbackInOrder) {
  fanout_.PushData(XmlBody(R"(<CapList><Cap id="5" /><Cap id="6" /></CapList>)"));
  fanout_.PushData(XmlBody(R"(<Cap id="7" />)"));
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[0].head.id, 5);
  EXPECT_EQ(Log::ones[1].head.id, 6);
  EXPECT_TRUE(Log::lists.empty());
}

TEST_F(CaptrueManageThreads, DeletionsTakeTheUpperCaseTag) {
  fanout_.Delete("Cap", 4);
  fanout_.Delete("CAP", 5);
  EXPECT_EQ(Log::deleted, std::vector<int>{5});
}

TEST_F(CaptrueManageThreads, RepliesOfOwnedAndUnownedCodes) {
  EXPECT_EQ(fanout_.Reply(VQCaptrueManage::kRenameCode, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQCaptrueManage::kDeleteCode, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQCaptrueManage::kListCode, false), kSendErrorReply);
  // The update is not owned: the reply itself releases the wait.
  EXPECT_EQ(fanout_.Reply(VQCaptrueManage::kUpdateCode, true, XmlBody("<CapList />")), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQCaptrueManage::kUpdateCode, false), kSendErrorReply);
  EXPECT_TRUE(Log::lists.empty());
}

TEST(CaptrueManageFirstChild, ReadsTheFirstDeviceOrGivesAnEmptyRecord) {
  TiXmlDocument doc;
  xml::Parse(doc, XmlBody(R"(<CapList><Cap id="3" name="a" status="3" quality="2" /><Cap id="4" /></CapList>)"));
  const auto first = VQCaptrueManage::ParseFirstCap(doc);
  EXPECT_EQ(first->Get().head.id, 3);
  EXPECT_EQ(first->Get().head.status, 0);  // as ParseStatus reads it
  EXPECT_EQ(first->Get().quality, 2);
  xml::Parse(doc, XmlBody("<CapList />"));
  EXPECT_EQ(VQCaptrueManage::ParseFirstCap(doc)->Get().head.id, 0);
}

}  // namespace
