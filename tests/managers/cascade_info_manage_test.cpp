#include "managers/cascade_info_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "support/centre_fanout.h"

namespace {

using qwlpeer::XmlBody;

VQCascadeServer MakeServer(const char* name, const char* ip) {
  VQCascadeServer s;
  std::memset(&s, 0, sizeof s);
  s.id = -2;
  s.upperId = 7;
  s.status = 3;
  s.last = 123456789012;
  std::strcpy(s.name, name);
  std::strcpy(s.ip, ip);
  s.port = 8000;
  return s;
}

TEST(CascadeRequests, ExactTexts) {
  const VQCascadeServer full = MakeServer("up", "10.1.1.1");
  const std::string body = XmlBody(R"(<Server id="-2" upperId="7" name="up" status="3" ip="10.1.1.1" port="8000" />)");
  const std::string length = std::to_string(body.size());
  EXPECT_EQ(VQCascadeInfoManage::BuildServerXml(&full), body);
  EXPECT_EQ(VQCascadeInfoManage::BuildGetCascadeServerRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: CascadeServer\r\nId: 1\r\n\r\n");
  EXPECT_EQ(VQCascadeInfoManage::BuildGetUpperServerRequest(2), "GET QWL/1.0\r\nCSeq: 2\r\nData: UpperServer\r\nId: 1\r\n\r\n");
  EXPECT_EQ(VQCascadeInfoManage::BuildSetCascadeServerRequest(3, &full),
            "SET QWL/1.0\r\nCSeq: 3\r\nData: CascadeServer\r\nId: 1\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(VQCascadeInfoManage::BuildSetUpperServerRequest(4, &full),
            "SET QWL/1.0\r\nCSeq: 4\r\nData: UpperServer\r\nId: 1\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(VQCascadeInfoManage::BuildSetCascadeServerRequest(3, nullptr), "");
}

TEST(CascadeRequests, EmptyNameAndAddressAreLeftOut) {
  const VQCascadeServer bare = MakeServer("", "");
  EXPECT_EQ(VQCascadeInfoManage::BuildServerXml(&bare), XmlBody(R"(<Server id="-2" upperId="7" status="3" port="8000" />)"));
}

struct Heard {
  static void VQ_CALLBACK Cascade(const VQCascadeServer* s) { Keep("cascade", *s); }
  static void VQ_CALLBACK Upper(const VQCascadeServer* s) { Keep("upper", *s); }
  static void Keep(const char* link, const VQCascadeServer& s) {
    std::lock_guard<std::mutex> hold(mutex);
    links.push_back(link);
    servers.push_back(s);
  }
  static void Reset() {
    links.clear();
    servers.clear();
  }
  static inline std::mutex mutex;
  static inline std::vector<std::string> links;
  static inline std::vector<VQCascadeServer> servers;
};

class CascadeThreads : public CentreManagerTest<VQCascadeInfoManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Heard::Reset();
    manager_.SetCallbacks(&Heard::Cascade, &Heard::Upper);
  }
};

TEST_F(CascadeThreads, RepliesReachTheirLinksCallbackWithEveryField) {
  const std::string server =
      XmlBody(R"(<Server id="5" upperId="-1" status="70000" last="-9000000000" name="n" ip="1.2.3.4" port="65537" />)");
  EXPECT_EQ(fanout_.Reply(VQCascadeInfoManage::kGetCascadeCode, true, server), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQCascadeInfoManage::kSetUpperCode, true, XmlBody("<Server />")), kSendOk);
  ASSERT_EQ(Heard::links, (std::vector<std::string>{"cascade", "upper"}));
  const VQCascadeServer& s = Heard::servers[0];
  EXPECT_EQ(s.id, 5);
  EXPECT_EQ(s.upperId, -1);
  EXPECT_EQ(s.status, 4464);  // cut to 16 bits
  EXPECT_EQ(s.last, -9000000000);
  EXPECT_STREQ(s.name, "n");
  EXPECT_STREQ(s.ip, "1.2.3.4");
  EXPECT_EQ(s.port, 1);
  const VQCascadeServer& empty = Heard::servers[1];
  EXPECT_EQ(empty.id, 0);
  EXPECT_EQ(empty.last, 0);
  EXPECT_STREQ(empty.name, "");
}

TEST_F(CascadeThreads, AReplyWithoutServerTellsNothingAndSucceeds) {
  for (int code : {138, 139, 140, 141}) {
    EXPECT_EQ(fanout_.Reply(code, true, XmlBody("<Other />")), kSendOk) << code;
    EXPECT_EQ(fanout_.Reply(code, true), kSendOk) << code;
    EXPECT_EQ(fanout_.Reply(code, false, XmlBody("<Server />")), kSendErrorReply) << code;
  }
  EXPECT_TRUE(Heard::links.empty());
}

TEST_F(CascadeThreads, PushesGoByDataNameAndANullCallbackHearsNothing) {
  fanout_.Push("CascadeServer", XmlBody(R"(<Server id="1" />)"));
  fanout_.Push("UpperServer", XmlBody(R"(<Server id="2" />)"));
  fanout_.Push("OtherServer", XmlBody(R"(<Server id="3" />)"));
  fanout_.Push("UpperServer", XmlBody(R"(<Other id="4" />)"));
  fanout_.PushData(XmlBody(R"(<Server id="5" />)"));
  manager_.SetCallbacks(nullptr, &Heard::Upper);
  fanout_.Push("CascadeServer", XmlBody(R"(<Server id="6" />)"));
  ASSERT_EQ(Heard::links, (std::vector<std::string>{"cascade", "upper"}));
  EXPECT_EQ(Heard::servers[0].id, 1);
  EXPECT_EQ(Heard::servers[1].id, 2);
}

}  // namespace
