#include "managers/switch_power_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/callback_log.h"
#include "support/centre_fanout.h"
#include "xml/xml_util.h"

namespace {

using Log = CallbackLog<VQSwitchPower>;
using qwlpeer::XmlBody;

// The list callback of this manager receives a list object.
struct ListObjects {
  static void VQ_CALLBACK List(const VQSwitchPowerList* list) {
    calls.emplace_back(list->records, list->records + list->count);
  }
  static inline std::vector<std::vector<VQSwitchPower>> calls;
};

class SwitchPowerManageThreads : public CentreManagerTest<VQSwitchPowerManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    ListObjects::calls.clear();
    manager_.SetCallbacks(&ListObjects::List, &Log::Deleted, &Log::One);
  }
};

TEST(SwitchPowerManageRequests, ExactTextsWithoutMemo) {
  VQSwitchPower device;
  std::memset(&device, 0, sizeof device);
  device.head.id = 3;
  std::strcpy(device.head.name, "Amp rack");
  std::strcpy(device.head.ip, "10.0.0.9");
  device.head.status = 4;
  std::strcpy(device.memo, "not sent");
  device.sw = 255;
  const std::string body = XmlBody(R"(<SwitchPower id="3" name="Amp rack" status="4" ip="10.0.0.9" sw="255" />)");
  EXPECT_EQ(VQSwitchPowerManage::BuildSwitchPowerXml(&device), body);
  EXPECT_EQ(VQSwitchPowerManage::BuildUpdateRequest(7, &device),
            "SET QWL/1.0\r\nCSeq: 7\r\nData: SwitchPower\r\nId: 3\r\nContextLength: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(VQSwitchPowerManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: SwitchPowerList\r\n\r\n");
  EXPECT_EQ(VQSwitchPowerManage::BuildDeleteRequest(2, 3), "DELETE QWL/1.0\r\nCSeq: 2\r\nType: SW\r\nId: 3\r\n\r\n");
  EXPECT_EQ(VQSwitchPowerManage::BuildRenameRequest(4, 3, "x"),
            "SET QWL/1.0\r\nCSeq: 4\r\nType: SW\r\nId: 3\r\nName: x\r\n\r\n");
  EXPECT_EQ(VQSwitchPowerManage::BuildUpdateRequest(7, nullptr), "");
}

TEST_F(SwitchPowerManageThreads, ListReplyGivesOneListObjectInDocumentOrder) {
  fanout_.Reply(VQSwitchPowerManage::kListCode, true,
                XmlBody(R"(<SwitchPowerList><SwitchPower id="1" memo=")" + std::string(300, 'm') +
                        R"(" status="2" sw="1" /><SwitchPower id="2" status="6" /><SwitchPower id="3" />)"
                        R"(</SwitchPowerList>)"));
  ASSERT_EQ(ListObjects::calls.size(), 1u);
  const std::vector<VQSwitchPower>& devices = ListObjects::calls[0];
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].head.id, 1);
  EXPECT_EQ(std::strlen(devices[0].memo), 255u);
  EXPECT_EQ(devices[0].head.status, 2);
  EXPECT_EQ(devices[0].sw, 1);
  EXPECT_EQ(devices[1].head.status, 0);
  EXPECT_EQ(devices[2].head.id, 3);
  EXPECT_EQ(devices[2].reserved, 0);
}

TEST_F(SwitchPowerManageThreads, MissingListCallsNothing) {
  fanout_.Reply(VQSwitchPowerManage::kListCode, true, XmlBody("<CapList />"));
  EXPECT_TRUE(ListObjects::calls.empty());
  fanout_.Reply(VQSwitchPowerManage::kListCode, true, XmlBody("<SwitchPowerList />"));
  ASSERT_EQ(ListObjects::calls.size(), 1u);
  EXPECT_TRUE(ListObjects::calls[0].empty());
}

TEST_F(SwitchPowerManageThreads, PushesDeletionsAndOwnedCodes) {
  fanout_.PushData(XmlBody(R"(<SwitchPowerList><SwitchPower id="8" /><SwitchPower id="9" /></SwitchPowerList>)"));
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[1].head.id, 9);
  fanout_.Delete("SW", 8);
  fanout_.Delete("sw", 9);
  EXPECT_EQ(Log::deleted, std::vector<int>{8});
  for (int code : {VQSwitchPowerManage::kDeleteCode, VQSwitchPowerManage::kRenameCode,
                   VQSwitchPowerManage::kUpdateCode})
    EXPECT_EQ(fanout_.Reply(code, true), kSendOk) << code;
  EXPECT_EQ(fanout_.Reply(VQSwitchPowerManage::kUpdateCode, false), kSendErrorReply);
  EXPECT_TRUE(ListObjects::calls.empty());
}

TEST(SwitchPowerManageFirstChild, ReadsTheFirstDeviceOrGivesAnEmptyRecord) {
  TiXmlDocument doc;
  xml::Parse(doc, XmlBody(R"(<SwitchPowerList><SwitchPower id="5" memo="m" sw="1" /><SwitchPower id="6" />)"
                          R"(</SwitchPowerList>)"));
  const auto first = VQSwitchPowerManage::ParseFirstSwitchPower(doc);
  EXPECT_EQ(first->Get().head.id, 5);
  EXPECT_STREQ(first->Get().memo, "m");
  EXPECT_EQ(first->Get().sw, 1);
  xml::Parse(doc, XmlBody("<Other />"));
  EXPECT_EQ(VQSwitchPowerManage::ParseFirstSwitchPower(doc)->Get().head.id, 0);
}

}  // namespace
