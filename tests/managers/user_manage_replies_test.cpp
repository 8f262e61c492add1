/*
 * Runs the user manager against replies, pushes and deletions fed in through fanout_, and pins the
 * text of its requests. Each message is parsed into users that are handed to a callback, where the
 * log turns them into UserCopy objects for the test to inspect. Add and update replies also carry
 * the user's id back to the waiting sender. The log is static, so the fixture empties it before
 * each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "managers/user_manage.h"
#include "support/callback_log.h"
#include "support/centre_fanout.h"

namespace {

// What the log keeps of a user. VQUser refers to its terminal ids by a bare pointer, so they are
// copied into a vector that stays readable after the callback has returned.
struct UserCopy {
  // A null array gives an empty range whatever termCount says, so nothing is read through it.
  explicit UserCopy(const VQUser& u)
      : id(u.id), name(u.name), lv(u.lv), pw(u.pw), terms(u.termIds, u.termIds + (u.termIds ? u.termCount : 0)) {}
  int id;
  std::string name;
  int lv;
  std::string pw;
  std::vector<int32_t> terms;
};

using Log = CallbackLog<VQUser, UserCopy>;
using qwlpeer::XmlBody;

class UserManageRepliesThreads : public CentreManagerTest<VQUserManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    // The order here is list, deletion, single user.
    manager_.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  }
};

TEST(UserManageRequests, ExactTexts) {
  VQUserRecord user;
  user->id = 12;
  std::strcpy(user->name, "op");
  const std::string body = VQUserManage::BuildUserXml(user.Get());
  // An ASSERT, because the add and update texts below are put together from this body.
  ASSERT_EQ(body, XmlBody(R"(<User id="12" name="op" lv="1" fn="" pw="" m="" ml="0" tl="0">)"
                          "<TermList /><Captures /><Mics /><Fires /></User>"));
  const std::string length = std::to_string(body.size());
  EXPECT_EQ(VQUserManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: UserList\r\n\r\n");
  EXPECT_EQ(VQUserManage::BuildAddRequest(2, &user.Get()),
            "ADD QWL/1.0\r\nCSeq: 2\r\nData: User\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(VQUserManage::BuildUpdateRequest(3, &user.Get()),
            "SET QWL/1.0\r\nCSeq: 3\r\nData: User\r\nId: 12\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(VQUserManage::BuildDeleteRequest(4, 12), "DELETE QWL/1.0\r\nCSeq: 4\r\nData: User\r\nId: 12\r\n\r\n");
  EXPECT_EQ(VQUserManage::BuildAddRequest(2, nullptr), "");
  EXPECT_EQ(VQUserManage::BuildUpdateRequest(3, nullptr), "");
}

TEST_F(UserManageRepliesThreads, ListOfSixHundredUsersArrivesWhole) {
  std::string list = "<UserList>";
  // User i has the name "u" followed by i and the one terminal id 2 * i, so a lost or swapped
  // entry shows in the values and not just in the count.
  for (int i = 0; i < 600; ++i)
    list += "<User id=\"" + std::to_string(i) + "\" name=\"u" + std::to_string(i) + "\"><TermList><t i=\"" +
            std::to_string(i * 2) + "\" /></TermList></User>";
  fanout_.Reply(VQUserManage::kListCode, true, XmlBody(list + "<Other id=\"600\" /></UserList>"));
  ASSERT_EQ(Log::lists.size(), 1u);
  const auto& users = Log::lists[0].records;
  ASSERT_EQ(users.size(), 601u);  // every child element, whatever its name
  EXPECT_EQ(users[599].id, 599);
  EXPECT_EQ(users[599].name, "u599");
  // 599 * 2 = 1198.
  EXPECT_EQ(users[599].terms, std::vector<int32_t>{1198});
  EXPECT_EQ(users[600].id, 600);
  // The element has no lv, so the level of a new user, 1, stays.
  EXPECT_EQ(users[600].lv, 1);
}

TEST_F(UserManageRepliesThreads, EmptyListCountsZeroMissingListGivesNull) {
  fanout_.Reply(VQUserManage::kListCode, true, XmlBody("<UserList></UserList>"));
  fanout_.Reply(VQUserManage::kListCode, true, XmlBody("<User id=\"1\" />"));
  ASSERT_EQ(Log::lists.size(), 2u);
  EXPECT_TRUE(Log::lists[0].records.empty());
  EXPECT_FALSE(Log::lists[0].nullArray) << "an empty list is an array of none, not a missing list";
  EXPECT_TRUE(Log::lists[1].nullArray);
  EXPECT_TRUE(Log::lists[1].records.empty());
}

TEST_F(UserManageRepliesThreads, AddAndUpdateRepliesCallOneUserAndSetTheLastId) {
  EXPECT_EQ(fanout_.Carried(VQUserManage::kAddCode, XmlBody(R"(<User id="31" name="new" pw="secret" />)")).id, 31);
  EXPECT_EQ(fanout_.Carried(VQUserManage::kUpdateCode, XmlBody(R"(<User id="32" lv="250" />)")).id, 32);
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[0].pw, "secret");
  // The level 250 is held to the upper limit of 100.
  EXPECT_EQ(Log::ones[1].lv, 100);
  // An add reply without a user carries 0 back.
  fanout_.PushData(XmlBody(R"(<User id="40" />)"));
  EXPECT_EQ(fanout_.Reply(VQUserManage::kAddCode, false), kSendErrorReply);
  // The id is 0 and not the 40 pushed just before: it comes from the reply's own body.
  EXPECT_EQ(fanout_.Carried(VQUserManage::kAddCode, XmlBody("<UserList />")).id, 0);
  // Two from the good replies and one from the push. The failed reply and the one without a user
  // add none.
  EXPECT_EQ(Log::ones.size(), 3u);
}

TEST_F(UserManageRepliesThreads, PushesOfAUserAndOfAList) {
  fanout_.PushData(XmlBody(R"(<User id="5" name="pushed"><TermList><t i="1" /><t i="2" /></TermList></User>)"));
  fanout_.PushData(XmlBody(R"(<UserList><User id="6" /></UserList>)"));  // no top-level User
  fanout_.PushData(XmlBody(R"(<Region id="7" />)"));
  // Of the three pushes just the first has a User at the top level.
  ASSERT_EQ(Log::ones.size(), 1u);
  EXPECT_EQ(Log::ones[0].id, 5);
  EXPECT_EQ(Log::ones[0].terms, (std::vector<int32_t>{1, 2}));
}

TEST_F(UserManageRepliesThreads, DeletionsAndTheOtherOwnedCodes) {
  fanout_.Delete("User", 12);
  fanout_.Delete("UserList", 13);
  // The name must match exactly: the deletion for UserList is passed over.
  EXPECT_EQ(Log::deleted, std::vector<int>{12});
  EXPECT_EQ(fanout_.Reply(VQUserManage::kDeleteCode, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQUserManage::kSpareCode, true), kSendOk);
  // A code past the named ones still ends its wait with success.
  EXPECT_EQ(fanout_.Reply(VQUserManage::kListCode + 5, true), kSendOk);
  EXPECT_TRUE(Log::ones.empty());
}

}  // namespace
