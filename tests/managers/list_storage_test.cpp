// A manager reads each list reply into storage that it keeps for the next one: the host
// must see every list as if its records were new.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "managers/msg_check.h"
#include "managers/user_manage.h"
#include "managers/user_record.h"
#include "peer/qwl_wire.h"

namespace {

// What the list callback saw: the records' bytes and the terminal ids they pointed to.
struct SeenList {
  const VQUser* records = nullptr;
  std::vector<VQUser> bytes;
  std::vector<std::vector<int32_t>> terms;
};
std::vector<SeenList> g_lists;

void VQ_CALLBACK OnUsers(const VQUser* records, int count) {
  SeenList seen;
  seen.records = records;
  for (int i = 0; records && i < count; ++i) {
    seen.bytes.push_back(records[i]);
    seen.terms.emplace_back(records[i].termIds, records[i].termIds + records[i].termCount);
  }
  g_lists.push_back(std::move(seen));
}

class ManagerListStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lists.clear();
    manager_.SetCallbacks(&OnUsers, nullptr, nullptr);
  }
  void ListReply(const std::string& list) {
    const std::string body = qwlpeer::XmlBody(list);
    manager_.OnResponse(VQUserManage::kListCode, VQParsedBody(body));
  }
  static std::string FullUsers(int count) {
    std::string list = "<UserList>";
    for (int i = 1; i <= count; ++i)
      list += "<User id=\"" + std::to_string(i) + R"(" name="operator" lv="50" fn="Full Name" pw="secret-)" +
              std::to_string(i) + R"(" m="memo" ml="3" tl="4"><TermList><t i="11" /><t i="12" /></TermList>)"
              R"(<Mics><t i="13" /></Mics></User>)";
    return list + "</UserList>";
  }

  VQUserManage manager_;
};

bool SameBytes(const VQUser& a, const VQUser& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ManagerListStorage, AListAfterALargerOneGivesExactlyItsOwnUsers) {
  ListReply(FullUsers(5));
  ListReply(R"(<UserList><User id="8" name="b" /><User /></UserList>)");
  ASSERT_EQ(g_lists.size(), 2u);
  ASSERT_EQ(g_lists[0].bytes.size(), 5u);
  EXPECT_EQ(g_lists[0].terms[4], (std::vector<int32_t>{11, 12}));
  EXPECT_STREQ(g_lists[0].bytes[4].pw, "secret-5");
  EXPECT_EQ(g_lists[1].records, g_lists[0].records);  // the kept storage, where old bytes would show

  const SeenList& second = g_lists[1];
  ASSERT_EQ(second.bytes.size(), 2u);
  VQUser expected;
  std::memset(&expected, 0x5A, sizeof expected);
  InitUser(expected);
  EXPECT_TRUE(SameBytes(second.bytes[1], expected));
  EXPECT_EQ(second.bytes[1].id, -1);
  EXPECT_EQ(second.bytes[1].lv, 1);
  expected.id = 8;
  std::strcpy(expected.name, "b");
  EXPECT_TRUE(SameBytes(second.bytes[0], expected));
  EXPECT_STREQ(second.bytes[0].pw, "");
  EXPECT_STREQ(second.bytes[0].fn, "");
  EXPECT_EQ(second.bytes[0].ml, 0);
  EXPECT_TRUE(second.terms[0].empty());
}

TEST_F(ManagerListStorage, PasswordsAreWipedWhenTheListCallbackReturns) {
  ListReply(FullUsers(3));
  ListReply(R"(<UserList><User id="1" pw="short" /></UserList>)");
  ASSERT_EQ(g_lists.size(), 2u);
  ASSERT_EQ(g_lists[1].records, g_lists[0].records);
  EXPECT_STREQ(g_lists[1].bytes[0].pw, "short");
  // The records stay in the manager's storage for its next list; no password stays in them.
  const VQUser* kept = g_lists[0].records;
  const char zeros[sizeof kept->pw] = {};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(kept[i].pw, zeros, sizeof zeros), 0);
    EXPECT_EQ(kept[i].termIds, nullptr);
    EXPECT_EQ(kept[i].micIds, nullptr);
  }
}

TEST_F(ManagerListStorage, AnEmptyOrMissingListAfterALargerOne) {
  ListReply(FullUsers(2));
  ListReply("<UserList />");
  ListReply("<Other />");
  ASSERT_EQ(g_lists.size(), 3u);
  EXPECT_TRUE(g_lists[1].bytes.empty());
  EXPECT_NE(g_lists[1].records, nullptr);  // an empty list is an array of none
  EXPECT_EQ(g_lists[2].records, nullptr);  // a missing one is none
}

}  // namespace
