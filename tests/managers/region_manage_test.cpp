/*
 * Checks the region manager from both sides: the request texts it builds, and the callbacks it
 * makes when replies, pushes and deletions arrive. The threaded tests feed XML through fanout_ to
 * manager_, whose callbacks land in the static Log as copies; Log is cleared before each test. The
 * remaining tests call the static helpers that build requests, compare lists and copy them into
 * owned arrays. Regions made by MakeRegion only borrow their id arrays.
 */
#include "managers/region_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/callback_log.h"
#include "support/centre_fanout.h"

namespace {

// What a region callback received, kept past the call.
struct RegionCopy {
  // Null ids give an empty vector, while count is kept as received, so a test can check the two
  // separately.
  explicit RegionCopy(const VQRegion& r)
      : id(r.id), name(r.name), text2(r.text2), ids(r.ids, r.ids + (r.ids ? r.count : 0)), count(r.count) {}
  int id;
  std::string name;
  std::string text2;
  std::vector<int32_t> ids;
  int count;
};

using Log = CallbackLog<VQRegion, RegionCopy>;
using qwlpeer::XmlBody;

class RegionManageThreads : public CentreManagerTest<VQRegionManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    // The log is static and would otherwise carry entries over from the test before. The callbacks
    // are set after the base class has done its own setup.
    Log::Reset();
    manager_.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  }
};

// The region points to the caller's ids and does not own them, so that array must outlive it and
// the region must not be freed with DeleteRegionRecord.
VQRegion MakeRegion(int id, const char* name, int32_t* ids, int count) {
  VQRegion r;
  std::memset(&r, 0, sizeof r);
  r.id = id;
  std::strcpy(r.name, name);
  r.ids = ids;
  r.count = count;
  return r;
}

TEST(RegionManageRequests, ExactTexts) {
  int32_t ids[] = {3, 4};
  const VQRegion region = MakeRegion(9, "North & South", ids, 2);
  const std::string body = XmlBody(R"(<Region id="9" name="North &amp; South"><t id="3" /><t id="4" /></Region>)");
  // The length counts the bytes of the finished body, with "&" already written as "&amp;".
  const std::string length = std::to_string(body.size());
  EXPECT_EQ(VQRegionManage::BuildRegionXml(&region), body);
  EXPECT_EQ(VQRegionManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: BroadcastRegions\r\n\r\n");
  EXPECT_EQ(VQRegionManage::BuildAddRequest(2, &region),
            "ADD QWL/1.0\r\nCSeq: 2\r\nData: BroadcastRegions\r\nContextLength: " + length + "\r\n\r\n" + body);
  // An update names the region in an Id header as well as in the body; an add has no such header.
  EXPECT_EQ(VQRegionManage::BuildUpdateRequest(3, &region),
            "SET QWL/1.0\r\nCSeq: 3\r\nData: BroadcastRegions\r\nId: 9\r\nContextLength: " + length + "\r\n\r\n" +
                body);
  EXPECT_EQ(VQRegionManage::BuildDeleteRequest(4, 9),
            "DELETE QWL/1.0\r\nCSeq: 4\r\nData: BroadcastRegions\r\nId: 9\r\n\r\n");
  // Without a region there is no request at all, not one with an empty body.
  EXPECT_EQ(VQRegionManage::BuildAddRequest(2, nullptr), "");
  EXPECT_EQ(VQRegionManage::BuildUpdateRequest(3, nullptr), "");
}

TEST(RegionManageRequests, IdHundredIsNotWrittenAndNoIdsNoRows) {
  // An id of 100 leaves the attribute out, while 0 is written like other numbers.
  const VQRegion hundred = MakeRegion(100, "n", nullptr, 0);
  EXPECT_EQ(VQRegionManage::BuildRegionXml(&hundred), XmlBody(R"(<Region name="n" />)"));
  const VQRegion zero = MakeRegion(0, "n", nullptr, 0);
  EXPECT_EQ(VQRegionManage::BuildRegionXml(&zero), XmlBody(R"(<Region id="0" name="n" />)"));
}

TEST_F(RegionManageThreads, ListReplyWithIdsNamesAndRowsWithoutId) {
  // The first name has 202 bytes and is cut to 128. Its rows give 5, 0 and 6: the "t" without an
  // id counts as 0 and the "x" is skipped. The Other element is no region, so two remain.
  fanout_.Reply(VQRegionManage::kListCode, true,
                XmlBody(R"(<BroadcastRegions><Region id="1" name=")" + std::string(200, 'r') + "\x81\x40" +
                        R"("><t id="5" /><t /><x id="8" /><t id="6" /></Region><Region id="2" name="%s" /><Other id="3" />)"
                        R"(</BroadcastRegions>)"));
  ASSERT_EQ(Log::lists.size(), 1u);
  const auto& regions = Log::lists[0].records;
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].id, 1);
  EXPECT_EQ(regions[0].name, std::string(128, 'r'));
  EXPECT_EQ(regions[0].ids, (std::vector<int32_t>{5, 0, 6}));
  EXPECT_EQ(regions[0].text2, "");
  EXPECT_EQ(regions[1].name, "%s");
  EXPECT_EQ(regions[1].count, 0);
  EXPECT_TRUE(regions[1].ids.empty());
}

TEST_F(RegionManageThreads, EmptyOrMissingListStillCallsWithCountZero) {
  fanout_.Reply(VQRegionManage::kListCode, true, XmlBody("<BroadcastRegions />"));
  // A reply that holds another list still calls back, with no regions, so whoever asked for the
  // list gets an answer.
  fanout_.Reply(VQRegionManage::kListCode, true, XmlBody("<UserList />"));
  ASSERT_EQ(Log::lists.size(), 2u);
  EXPECT_TRUE(Log::lists[0].records.empty());
  EXPECT_TRUE(Log::lists[1].records.empty());
  // A refused request is reported through the return value, and the list callback stays silent.
  EXPECT_EQ(fanout_.Reply(VQRegionManage::kListCode, false), kSendErrorReply);
  EXPECT_EQ(Log::lists.size(), 2u);
}

TEST_F(RegionManageThreads, AddWritesBackTheIdOfItsOwnReplyOnly) {
  EXPECT_EQ(fanout_.Carried(VQRegionManage::kAddCode, XmlBody(R"(<Region id="7" name="new" />)")).id, 7);
  // An update's reply carries no id back, whatever region it holds.
  fanout_.PushData(XmlBody(R"(<Region id="8" name="pushed" />)"));
  EXPECT_EQ(fanout_.Carried(VQRegionManage::kUpdateCode, XmlBody(R"(<Region id="9" />)")).id, 0);
  // An add whose reply holds no region writes back 0, not the id of an earlier region.
  EXPECT_EQ(fanout_.Carried(VQRegionManage::kAddCode, XmlBody("<BroadcastRegions />")).id, 0);
  EXPECT_TRUE(Log::lists.empty());
  EXPECT_EQ(Log::ones.size(), 2u);  // the push and the update, not the adds
}

TEST_F(RegionManageThreads, UpdateReplyGoesToThePushedCallback) {
  fanout_.Reply(VQRegionManage::kUpdateCode, true, XmlBody(R"(<Region id="3" name="u"><t id="1" /></Region>)"));
  // A reply without a region makes no call, so one entry is logged for two replies.
  fanout_.Reply(VQRegionManage::kUpdateCode, true, XmlBody("<Other />"));
  ASSERT_EQ(Log::ones.size(), 1u);
  EXPECT_EQ(Log::ones[0].id, 3);
  EXPECT_EQ(Log::ones[0].ids, std::vector<int32_t>{1});
}

TEST_F(RegionManageThreads, PushedListDeliversItsRegionsAndNothingStale) {
  // Puts a region through first, so that an empty list delivering the previous one again would be
  // noticed.
  fanout_.PushData(XmlBody(R"(<Region id="4" name="earlier"><t id="1" /></Region>)"));
  ASSERT_EQ(Log::ones.size(), 1u);
  fanout_.PushData(XmlBody("<BroadcastRegions></BroadcastRegions>"));
  EXPECT_EQ(Log::ones.size(), 1u);  // no region in the list: nothing to tell
  fanout_.PushData(XmlBody(R"(<BroadcastRegions><Region id="5" /><Region id="6" name="b" /></BroadcastRegions>)"));
  ASSERT_EQ(Log::ones.size(), 3u);
  EXPECT_EQ(Log::ones[1].id, 5);
  EXPECT_EQ(Log::ones[1].name, "");
  EXPECT_EQ(Log::ones[2].id, 6);
}

TEST_F(RegionManageThreads, PushedRegionStartsFromANewRecord) {
  fanout_.PushData(XmlBody(R"(<Region id="4" name="first"><t id="1" /></Region>)"));
  // Names no id and no terminals: 0 and an empty list are expected, not the 4 and the row of the
  // region before.
  fanout_.PushData(XmlBody(R"(<Region name="second" />)"));
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[1].id, 0);
  EXPECT_EQ(Log::ones[1].name, "second");
  EXPECT_TRUE(Log::ones[1].ids.empty());
}

TEST_F(RegionManageThreads, OtherPushesDeletionsAndTheDeleteReply) {
  // A Region inside another kind of list is not delivered; it has to be at the top or inside
  // BroadcastRegions.
  fanout_.PushData(XmlBody(R"(<MicList><Region id="1" /></MicList>)"));
  fanout_.PushData(XmlBody(R"(<CallStrategy id="1" />)"));
  EXPECT_TRUE(Log::ones.empty());
  fanout_.Delete("BroadcastRegions", 7);
  // Deletions are matched by the data name of the list, so "Region" is ignored and only 7 is
  // logged.
  fanout_.Delete("Region", 8);
  EXPECT_EQ(Log::deleted, std::vector<int>{7});
  EXPECT_EQ(fanout_.Reply(VQRegionManage::kDeleteCode, true), kSendOk);
  // An add that succeeds without a body is still a success.
  EXPECT_EQ(fanout_.Reply(VQRegionManage::kAddCode, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQRegionManage::kAddCode, false), kSendErrorReply);
}

TEST(RegionManageLists, SetListRequestHoldsEveryRegionInOrder) {
  int32_t ids[] = {3};
  // The id of 100 marks the region that goes out without an id attribute, next to one that keeps
  // its own.
  const std::vector<VQRegion> list = {MakeRegion(100, "new", ids, 1), MakeRegion(2, "b", nullptr, 0)};
  const std::string body = XmlBody(R"(<BroadcastRegions><Region name="new"><t id="3" /></Region>)"
                                   R"(<Region id="2" name="b" /></BroadcastRegions>)");
  EXPECT_EQ(VQRegionManage::BuildSetListRequest(6, &list),
            "SET QWL/1.0\r\nCSeq: 6\r\nData: BroadcastRegions\r\nContextLength: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
  const std::vector<VQRegion> none;
  // An empty list still sends its element, whereas a null list gives no request.
  EXPECT_NE(VQRegionManage::BuildSetListRequest(6, &none).find(XmlBody("<BroadcastRegions />")), std::string::npos);
  EXPECT_EQ(VQRegionManage::BuildSetListRequest(6, nullptr), "");
}

// The answer is 0 for equal content and -1 for a difference. Ids are left out of the comparison,
// but name, second text and terminals count.
TEST(RegionManageLists, ListsDifferByContentNotById) {
  int32_t ids[] = {1, 2};
  int32_t otherIds[] = {1, 3};
  const std::vector<VQRegion> base = {MakeRegion(1, "a", ids, 2), MakeRegion(2, "b", nullptr, 0)};
  // Copying the vector copies the pointers too, so these lists share the terminal array of `base`
  // and differ only in what is changed below.
  std::vector<VQRegion> otherText2 = base;
  std::strcpy(otherText2[1].text2, "x");
  std::vector<VQRegion> otherId = base;
  otherId[0].id = 9;
  const struct {
    const char* what;
    std::vector<VQRegion> other;
    int expected;
  } cases[] = {
      {"the same regions", base, 0},
      {"another id only", otherId, 0},
      {"another name", {MakeRegion(1, "A", ids, 2), base[1]}, -1},
      {"another second text", otherText2, -1},
      {"fewer terminals", {MakeRegion(1, "a", ids, 1), base[1]}, -1},
      {"another terminal", {MakeRegion(1, "a", otherIds, 2), base[1]}, -1},
      {"another size", {base[0]}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(VQRegionManage::RegionListsDiffer(&base, &c.other), c.expected) << c.what;
  EXPECT_EQ(VQRegionManage::RegionListsDiffer(&base, nullptr), -1);
  // Two missing lists count as different: 0 needs two lists that can be compared.
  EXPECT_EQ(VQRegionManage::RegionListsDiffer(nullptr, nullptr), -1);
}

TEST(RegionManageLists, ListToArrayCopiesTheTerminalIds) {
  std::vector<int32_t> ids = {4, 5};
  const std::vector<VQRegion> list = {MakeRegion(1, "a", ids.data(), 2), MakeRegion(2, "b", nullptr, 0)};
  // The array owns its records and frees their ids, so it needs copies; sharing the vector's
  // memory would free it twice.
  xml::RecordArray<VQRegion> array = VQRegionManage::ListToArray(&list);
  ASSERT_EQ(array.size(), 2);
  ASSERT_NE(array[0].ids, ids.data());  // the array frees its own
  // Overwrites the source in place, so an array that still shared the memory would show zeros.
  ids.assign({0, 0});
  EXPECT_EQ(RegionCopy(array[0]).ids, (std::vector<int32_t>{4, 5}));
  EXPECT_STREQ(array[1].name, "b");
  EXPECT_FALSE(VQRegionManage::ListToArray(nullptr).made());
}

TEST(RegionManageLists, ListErrorTellsNoListAndDeleteFreesTheIds) {
  // This test does not use the fixture, so it clears the static log itself.
  Log::Reset();
  VQRegionManage manager;
  manager.SetCallbacks(&Log::List, &Log::Deleted, &Log::One);
  // A failed add concerns no list and makes no call. Only the failed list request is told, with a
  // null array, hence the single entry.
  manager.OnListError(VQRegionManage::kAddCode);
  manager.OnListError(VQRegionManage::kListCode);
  ASSERT_EQ(Log::lists.size(), 1u);
  EXPECT_TRUE(Log::lists[0].nullArray);
  EXPECT_TRUE(Log::lists[0].records.empty());

  // Both the record and its ids come from new, because DeleteRegionRecord takes ownership of the
  // two. Null is accepted and does nothing.
  auto* region = new VQRegion();
  region->ids = new int32_t[2]{1, 2};  // the leak check of the sanitizer build sees it freed
  region->count = 2;
  VQRegionManage::DeleteRegionRecord(region);
  VQRegionManage::DeleteRegionRecord(nullptr);
}

}  // namespace
