#include "managers/ftp_info_mgr.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "managers/msg_check.h"
#include "support/centre_fanout.h"
#include "xml/xml_util.h"

namespace {

using qwlpeer::XmlBody;

struct Heard {
  static void VQ_CALLBACK User(const VQFtpUser* user) {
    std::lock_guard<std::mutex> hold(mutex);
    users.push_back(*user);
    addresses.push_back(user);
  }
  static inline std::mutex mutex;
  static inline std::vector<VQFtpUser> users;
  static inline std::vector<const VQFtpUser*> addresses;
};

TEST(FtpRequests, ExactText) {
  EXPECT_EQ(VQFtpInfoMgr::BuildGetFtpUserRequest(8), "GET QWL/1.0\r\nCSeq: 8\r\nData: FtpUser\r\n\r\n");
}

// The parsed reply is freed by the centre after its owner read it: the password must not
// be left in it.
TEST(FtpReplies, TheReadReplyHoldsNoPasswordAfterwards) {
  Heard::users.clear();
  VQFtpInfoMgr manager;
  manager.SetCallback(&Heard::User);
  const std::string body = XmlBody(R"(<FtpUser user="ftp" passwd="s3cret-pass" ip="10.0.0.9" port="21" />)");
  VQParsedBody reply(body);
  manager.OnResponse(VQFtpInfoMgr::kGetFtpUserCode, reply);
  ASSERT_EQ(Heard::users.size(), 1u);
  EXPECT_STREQ(Heard::users[0].passwd, "s3cret-pass");
  const TiXmlNode* node = xml::TopLevel(reply.Get().doc, "FtpUser");
  ASSERT_NE(node, nullptr);
  const char* passwd = node->ToElement()->Attribute("passwd");
  ASSERT_NE(passwd, nullptr);
  EXPECT_STREQ(passwd, "");
}

class FtpThreads : public CentreManagerTest<VQFtpInfoMgr> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Heard::users.clear();
    Heard::addresses.clear();
    manager_.SetCallback(&Heard::User);
  }
};

TEST_F(FtpThreads, EachReplyUpdatesTheKeptRecordInPlace) {
  EXPECT_EQ(fanout_.Reply(162, true,
                          XmlBody(R"(<FtpUser user=")" + std::string(40, 'u') + R"(" passwd="p1" ip="10.0.0.9" port="21" />)")),
            kSendOk);
  EXPECT_EQ(fanout_.Reply(162, true, XmlBody(R"(<FtpUser user="second" port="2121" />)")), kSendOk);
  ASSERT_EQ(Heard::users.size(), 2u);
  EXPECT_EQ(std::string(Heard::users[0].user), std::string(32, 'u'));
  EXPECT_STREQ(Heard::users[0].ip, "10.0.0.9");
  EXPECT_EQ(Heard::users[0].port, 21);
  EXPECT_STREQ(Heard::users[1].user, "second");
  EXPECT_STREQ(Heard::users[1].passwd, "p1");  // absent: as the first reply left it
  EXPECT_STREQ(Heard::users[1].ip, "10.0.0.9");
  EXPECT_EQ(Heard::users[1].port, 2121);
  EXPECT_EQ(Heard::addresses[0], Heard::addresses[1]);
}

TEST_F(FtpThreads, AReplyWithoutFtpUserLeavesTheRecordAndSucceeds) {
  EXPECT_EQ(fanout_.Reply(162, true, XmlBody(R"(<FtpUser user="a" />)")), kSendOk);
  EXPECT_EQ(fanout_.Reply(162, true, XmlBody(R"(<Other user="b" />)")), kSendOk);
  EXPECT_EQ(fanout_.Reply(162, false, XmlBody(R"(<FtpUser user="c" />)")), kSendErrorReply);
  EXPECT_EQ(fanout_.Reply(162, true, XmlBody(R"(<FtpUser />)")), kSendOk);
  ASSERT_EQ(Heard::users.size(), 2u);
  EXPECT_STREQ(Heard::users[1].user, "a");
}

}  // namespace
