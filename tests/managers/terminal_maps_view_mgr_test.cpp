/*
 * Exercises the terminal maps view manager from both ends: the exact text of the requests it
 * builds, and what it does with replies, pushes and deletions. In the threaded tests fanout_ feeds
 * a message in, the manager parses it and calls back, and the test then reads what the callback
 * log stored. That log is static and shared by the tests, so it has to be emptied before the
 * messages that a test counts. The last test runs the same messages first without callbacks and
 * then with them.
 */
#include "managers/terminal_maps_view_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/callback_log.h"
#include "support/centre_fanout.h"

namespace {

using Log = CallbackLog<YVTerminalMapsViewItem>;
using qwlpeer::XmlBody;

class MapsViewMgrThreads : public CentreManagerTest<YVTerminalMapsViewMgr> {
 protected:
  // The base set-up comes first because manager_ is inherited from it. Entries left in the log by
  // an earlier test would upset the size checks.
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    manager_.SetCallbacks(&Log::List, &Log::One, &Log::Deleted);
  }
};

TEST(MapsViewMgrRequests, ExactTexts) {
  const YVTerminalMapsViewItem item{65535, 12, 2, -20, 300};
  const std::string body = XmlBody(R"(<MapsItem id="65535" tid="12" type="2" x="-20" y="300" />)");
  // The length is that of the whole body in bytes, XML declaration included if XmlBody adds one.
  const std::string length = std::to_string(body.size());
  EXPECT_EQ(YVTerminalMapsViewMgr::BuildMapsItemXml(&item), body);
  EXPECT_EQ(YVTerminalMapsViewMgr::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: MapsItemList\r\n\r\n");
  // An update names its item in an Id line as well as in the body, while an add has the body alone
  // and a delete the Id line alone.
  EXPECT_EQ(YVTerminalMapsViewMgr::BuildUpdateRequest(2, &item),
            "SET QWL/1.0\r\nCSeq: 2\r\nData: MapsItem\r\nId: 65535\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(YVTerminalMapsViewMgr::BuildDeleteRequest(3, 9), "DELETE QWL/1.0\r\nCSeq: 3\r\nData: MapsItem\r\nId: 9\r\n\r\n");
  EXPECT_EQ(YVTerminalMapsViewMgr::BuildAddRequest(4, &item),
            "ADD QWL/1.0\r\nCSeq: 4\r\nData: MapsItem\r\nContextLength: " + length + "\r\n\r\n" + body);
  EXPECT_EQ(YVTerminalMapsViewMgr::BuildAddRequest(4, nullptr), "");
  EXPECT_EQ(YVTerminalMapsViewMgr::BuildUpdateRequest(2, nullptr), "");
}

TEST_F(MapsViewMgrThreads, ListReadsSixteenBitFieldsAsTheirLowBits) {
  fanout_.Reply(YVTerminalMapsViewMgr::kListCode, true,
                XmlBody(R"(<MapsItemList><MapsItem id="65537" tid="4" type="1" x="-20" y="7" />)"
                        R"(<MapsItem id="2" /><Item id="3" /></MapsItemList>)"));
  ASSERT_EQ(Log::lists.size(), 1u);
  const auto& items = Log::lists[0].records;
  // The third child counts too, although it is named Item: the children of the list are taken
  // whatever their name.
  ASSERT_EQ(items.size(), 3u);
  // 65537 is 65536 + 1, so its low sixteen bits are 1.
  EXPECT_EQ(items[0].id, 1);
  EXPECT_EQ(items[0].tid, 4);
  EXPECT_EQ(items[0].x, -20);
  EXPECT_EQ(items[0].y, 7);
  EXPECT_EQ(items[1].x, 0);
  EXPECT_EQ(items[2].id, 3);
}

TEST_F(MapsViewMgrThreads, EmptyOrMissingList) {
  fanout_.Reply(YVTerminalMapsViewMgr::kListCode, true, XmlBody("<MapsItemList />"));
  fanout_.Reply(YVTerminalMapsViewMgr::kListCode, true, XmlBody("<MapsItem />"));
  ASSERT_EQ(Log::lists.size(), 2u);
  EXPECT_TRUE(Log::lists[0].records.empty());
  // A body without the list element reports a null array, which the callback can tell from a list
  // of none.
  EXPECT_TRUE(Log::lists[1].nullArray);
}

TEST_F(MapsViewMgrThreads, AddReplyCallsOneItemAndSetsTheIdElseZero) {
  EXPECT_EQ(fanout_.Carried(YVTerminalMapsViewMgr::kAddCode, XmlBody(R"(<MapsItem id="21" tid="3" />)")).id, 21);
  ASSERT_EQ(Log::ones.size(), 1u);
  EXPECT_EQ(Log::ones[0].tid, 3);
  fanout_.PushData(XmlBody(R"(<MapsItem id="22" />)"));
  // Neither the 21 of the earlier add nor the pushed 22 may linger here. This reply makes no
  // callback either, so the second entry in the log is the push.
  EXPECT_EQ(fanout_.Carried(YVTerminalMapsViewMgr::kAddCode, XmlBody("<MapsItemList />")).id, 0);
  EXPECT_EQ(Log::ones.size(), 2u);
}

TEST_F(MapsViewMgrThreads, PushesDeletionsAndTheWaitedCodes) {
  fanout_.PushData(XmlBody(R"(<MapsItemList><MapsItem id="1" /></MapsItemList>)"));
  // An item inside a pushed list is passed over; a push is read from a top-level MapsItem.
  EXPECT_TRUE(Log::ones.empty());
  fanout_.Delete("MapsItem", 8);
  fanout_.Delete("", 9);
  EXPECT_EQ(Log::deleted, std::vector<int>{9});
  // Update and delete replies are left to the reply itself.
  for (int code : {YVTerminalMapsViewMgr::kUpdateCode, YVTerminalMapsViewMgr::kDeleteCode}) {
    EXPECT_EQ(fanout_.Reply(code, true), kSendOk);
    EXPECT_EQ(fanout_.Reply(code, false), kSendErrorReply);
  }
  EXPECT_EQ(fanout_.Reply(YVTerminalMapsViewMgr::kAddCode, false), kSendErrorReply);
}

// Every callback starts null: the messages before any is set are handled without them
// (calling one would crash the run thread), the add's id is kept all the same, and the
// waits end. Set afterwards, the callbacks hear of the same messages.
TEST(MapsViewMgrNoCallbacksThreads, MessagesBeforeTheCallbacksAreSetAreHandledWithoutThem) {
  // The fanout is made by hand because the fixture would already have set the callbacks.
  CentreFanout fanout;
  ASSERT_TRUE(fanout.IsOnline());
  YVTerminalMapsViewMgr& manager = fanout.Manager<YVTerminalMapsViewMgr>();
  const auto send = [&] {
    const std::string list = XmlBody("<MapsItemList><MapsItem /></MapsItemList>");
    EXPECT_EQ(fanout.Reply(YVTerminalMapsViewMgr::kListCode, true, list), kSendOk);
    EXPECT_EQ(fanout.Carried(YVTerminalMapsViewMgr::kAddCode, XmlBody("<MapsItem id=\"3\" />")).id, 3);
    fanout.PushData(XmlBody("<MapsItem />"));
    fanout.Delete("", 1);
  };
  send();
  // Emptied after the first round, so the counts below belong to the second one.
  Log::Reset();
  manager.SetCallbacks(&Log::List, &Log::One, &Log::Deleted);
  send();
  EXPECT_EQ(Log::lists.size(), 1u);
  EXPECT_EQ(Log::ones.size(), 2u);  // the added item and the pushed one
  EXPECT_EQ(Log::deleted, std::vector<int>{1});
}

}  // namespace
