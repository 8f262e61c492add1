/*
 * Checks how a broadcast becomes request text and how replies, pushes and deletions reach the host
 * callbacks. The request test calls static builders on hand-filled structs and compares whole
 * strings. The fixture tests feed XML through fanout_; the callbacks set in SetUp copy their
 * arguments into static logs, which the test reads afterwards. Those logs outlive a single test,
 * so SetUp empties them before it installs the callbacks.
 */
#include "managers/broadcast_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/callback_log.h"
#include "support/centre_fanout.h"
#include "xml/xml_util.h"

namespace {

using qwlpeer::XmlBody;

// The length comes from the record's own length field, so a wrong length shows up as a wrong
// string. Null becomes "(null)", which keeps an absent text apart from an empty one.
std::string TextOf(const char* text, int length) { return text ? std::string(text, static_cast<size_t>(length)) : "(null)"; }

// What a broadcast callback received, kept past the call.
struct BroadcastCopy {
  // With a null externals pointer the count is taken as 0, which makes the copied range empty
  // whatever externalCount says. The loops for regions and files guard their pointers in the same
  // way.
  explicit BroadcastCopy(const VQBroadcast& b)
      : id(b.id), code(TextOf(b.code, b.code_len)), name(TextOf(b.name, b.name_len)), ip(TextOf(b.ip, b.ip_len)),
        mdir(TextOf(b.mdir, b.mdir_len)), level(b.level), status(b.status), esrc(b.esrc), em(b.em), ev(b.ev),
        emm(b.emm), emv(b.emv), elm(b.elm), elv(b.elv),
        externals(b.externals, b.externals + (b.externals ? b.externalCount : 0)) {
    for (int i = 0; b.regions && i < b.regionCount; ++i) regions.emplace_back(b.regions[i].key, b.regions[i].region.id);
    for (int i = 0; b.files && i < b.fileCount; ++i) {
      files.emplace_back(b.files[i].i, b.files[i].path);
      // One file with a non-empty name turns this false for good; with no files it stays true.
      fileNamesEmpty = fileNamesEmpty && b.files[i].name[0] == '\0';
    }
  }
  int id;
  std::string code, name, ip, mdir;
  int level, status, esrc, em, ev, emm, emv, elm, elv;
  std::vector<std::pair<int, int>> regions;
  std::vector<int32_t> externals;
  std::vector<std::pair<int, std::string>> files;
  bool fileNamesEmpty = true;
};

// A type of its own gives CallbackLog a second instantiation and with it separate static logs.
// With BroadcastCopy in both aliases, pushed broadcasts and those from replies would land in the
// same list.
struct PushedCopy : BroadcastCopy {
  using BroadcastCopy::BroadcastCopy;
};
using Log = CallbackLog<VQBroadcast, BroadcastCopy>;
using Pushed = CallbackLog<VQBroadcast, PushedCopy>;

// The list object's calls: null, or the broadcasts in the order given.
struct ListLog {
  // The first member of the logged pair is true for a null list, so a null list and a list without
  // rows stay distinguishable although both have no copies. The rows are copied before the lock is
  // taken, which holds it just for the append.
  static void VQ_CALLBACK List(const VQBroadcastList* list) {
    std::vector<BroadcastCopy> rows;
    for (int i = 0; list && i < list->count; ++i) rows.emplace_back(list->records[i]);
    std::lock_guard<std::mutex> hold(mutex);
    calls.emplace_back(list == nullptr, std::move(rows));
  }
  static inline std::mutex mutex;
  static inline std::vector<std::pair<bool, std::vector<BroadcastCopy>>> calls;
};

class BroadcastManageThreads : public CentreManagerTest<VQBroadcastManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Log::Reset();
    Pushed::Reset();
    ListLog::calls.clear();
    // The argument order decides the log: lists, single broadcasts from replies, deleted ids, then
    // pushed broadcasts.
    manager_.SetCallbacks(&ListLog::List, &Log::One, &Log::Deleted, &Pushed::One);
  }
};

TEST(BroadcastManageRequests, ExactTexts) {
  char code[] = "C1";
  char name[] = "Morning \xB9\xE3\xB2\xA5";
  char mdir[] = "/media/a&b";
  VQMicMapRegion regions[1];
  std::memset(regions, 0, sizeof regions);
  regions[0].key = 4;
  regions[0].region.id = 12;
  std::strcpy(regions[0].region.name, "not written");
  // This text and the file name below must not turn up in the expected XML: a region is written as
  // key and id, a file as its i and its path.
  int32_t externals[] = {21, 22};
  QWLFile files[1];
  std::memset(files, 0, sizeof files);
  files[0].i = 3;
  std::strcpy(files[0].path, "/m/one.mp3");
  std::strcpy(files[0].name, "not written");
  VQBroadcast b;
  std::memset(&b, 0, sizeof b);
  b.id = 6;
  b.code = code;
  b.code_len = 2;
  b.name = name;
  b.name_len = static_cast<int32_t>(std::strlen(name));
  b.status = 1;
  b.level = 2;  // ip stays null: written empty
  b.esrc = 3;
  // The value 5 is expected back as em="1": the field is written as a flag, while esrc and the
  // volumes beside it keep their numbers.
  b.em = 5;
  b.ev = 60;
  b.emm = 0;
  b.emv = 70;
  b.elm = 1;
  b.elv = 80;
  b.mdir = mdir;
  b.mdir_len = static_cast<int32_t>(std::strlen(mdir));
  b.regions = regions;
  b.regionCount = 1;
  b.externals = externals;
  b.externalCount = 2;
  b.files = files;
  b.fileCount = 1;
  const std::string lists =
      R"(<Region><r key="4" id="12" /></Region><External><r id="21" /><r id="22" /></External>)"
      R"(<File><f i="3" n="/m/one.mp3" /></File></Broadcast>)";
  // Both forms share this head. Passing true to the builder adds the attributes esrc to elv
  // between ip and mdir; the update request carries the short form.
  const std::string head = "<Broadcast id=\"6\" code=\"C1\" name=\"Morning \xB9\xE3\xB2\xA5\" status=\"1\" level=\"2\" ip=\"\"";
  const std::string update = XmlBody(head + " mdir=\"/media/a&amp;b\">" + lists);
  VQBroadcast empty;
  std::memset(&empty, 0, sizeof empty);
  // A count above 0 with a null array makes the whole text empty, and the update request with it.
  // A count of 0 with a null array is valid and gives an empty element such as <Region />.
  VQBroadcast noRegions = empty;
  noRegions.regionCount = 2;  // counts without arrays
  VQBroadcast noFiles = empty;
  noFiles.fileCount = 1;
  const struct {
    std::string built;
    std::string expected;
  } cases[] = {
      {VQBroadcastManage::BuildBroadcastXml(&b, false), update},
      {VQBroadcastManage::BuildBroadcastXml(&b, true),
       XmlBody(head + R"( esrc="3" em="1" ev="60" emm="0" emv="70" elm="1" elv="80" mdir="/media/a&amp;b">)" + lists)},
      {VQBroadcastManage::BuildUpdateRequest(5, &b), Framed("SET QWL/1.0\r\nCSeq: 5\r\nData: Broadcast\r\nId: 6\r\n", update)},
      {VQBroadcastManage::BuildBroadcastXml(&empty, false),
       XmlBody(R"(<Broadcast id="0" code="" name="" status="0" level="0" ip="" mdir=""><Region /><External /><File /></Broadcast>)")},
      {VQBroadcastManage::BuildBroadcastXml(&noRegions, false), ""},
      {VQBroadcastManage::BuildUpdateRequest(5, &noFiles), ""},
      {VQBroadcastManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: BroadcastList\r\n\r\n"},
      {VQBroadcastManage::BuildGetByIdRequest(2, 6), "GET QWL/1.0\r\nCSeq: 2\r\nData: Broadcast\r\nId: 6\r\n\r\n"},
      {VQBroadcastManage::BuildDeleteRequest(3, 6), "DELETE QWL/1.0\r\nCSeq: 3\r\nType: Broadcast\r\nId: 6\r\n\r\n"},
      {VQBroadcastManage::BuildUpdateRequest(5, nullptr), ""},
      {VQBroadcastManage::BuildBroadcastXml(nullptr, true), ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].built, cases[i].expected) << i;
}

// The first reply also shows that a child named Other counts as a row, and that -1 sorts below the
// positive ids.
TEST_F(BroadcastManageThreads, ListReplyIsSortedByIdLargestFirstEqualIdsInDocumentOrder) {
  fanout_.Reply(VQBroadcastManage::kListCode, true,
                XmlBody(R"(<BroadcastList><Broadcast id="3" /><Broadcast id="9" code="first" /><Broadcast id="5" />)"
                        R"(<Other id="9" code="second" /><Broadcast id="-1" /></BroadcastList>)"));
  // Enough rows that an unstable sort would mix up equal ids.
  std::string rows;
  std::vector<std::pair<int, std::string>> expected;
  constexpr int kRows = 60;
  // Since 7 leaves remainder 1 when divided by 3, row * 7 % 3 equals row % 3: rows 0, 1, 2, 3 get
  // ids 0, 1, 2, 0. The expected order is therefore id 2 with rows 2, 5, 8 and so on, then id 1
  // with 1, 4, 7, then id 0 with 0, 3, 6, twenty rows each.
  for (int id = 2; id >= 0; --id)
    for (int row = 0; row < kRows; ++row)
      if (row * 7 % 3 == id) expected.emplace_back(id, std::to_string(row));
  for (int row = 0; row < kRows; ++row)
    rows += "<Broadcast id=\"" + std::to_string(row * 7 % 3) + "\" code=\"" + std::to_string(row) + "\" />";
  fanout_.Reply(VQBroadcastManage::kListCode, true, XmlBody("<BroadcastList>" + rows + "</BroadcastList>"));
  ASSERT_EQ(ListLog::calls.size(), 2u);
  std::vector<std::pair<int, std::string>> order;
  for (const BroadcastCopy& row : ListLog::calls[0].second) order.emplace_back(row.id, row.code);
  EXPECT_EQ(order, (std::vector<std::pair<int, std::string>>{
                       {9, "first"}, {9, "second"}, {5, "(null)"}, {3, "(null)"}, {-1, "(null)"}}));
  order.clear();
  for (const BroadcastCopy& row : ListLog::calls[1].second) order.emplace_back(row.id, row.code);
  EXPECT_EQ(order, expected);
}

TEST_F(BroadcastManageThreads, ListReplyReadsEveryMemberAndFiltersItsLists) {
  fanout_.Reply(VQBroadcastManage::kListCode, true,
                XmlBody("<BroadcastList><Broadcast id=\"4\" name=\"\xB9\xE3\xB2\xA5\" code=\"c\" level=\"2\" "
                        R"(status="6" ip="10.0.0.4" esrc="1" em="2" ev="30" emm="0" emv="40" elm="9" elv="50" )"
                        R"(mdir="/m"><Region><r key="1" id="0" /><r key="4" id="12" /><x id="13" /></Region>)"
                        R"(<External><e id="21" /><r id="22" /><r /></External>)"
                        R"(<File><f i="70000" n=")" + std::string(300, 'p') + R"(" /><g n="b" /></File></Broadcast>)"
                        R"(<Broadcast id="2" /></BroadcastList>)"));
  ASSERT_EQ(ListLog::calls.size(), 1u);
  ASSERT_EQ(ListLog::calls[0].second.size(), 2u);
  const BroadcastCopy& b = ListLog::calls[0].second[0];
  EXPECT_EQ(b.id, 4);
  EXPECT_EQ(b.name, "\xB9\xE3\xB2\xA5");
  EXPECT_EQ(b.code, "c");
  EXPECT_EQ(b.level, 2);
  EXPECT_EQ(b.status, 6);  // a plain number
  EXPECT_EQ(b.ip, "10.0.0.4");
  EXPECT_EQ(b.mdir, "/m");
  // The flags em="2" and elm="9" are read as 1, whereas esrc, ev, emv and elv are kept as sent.
  EXPECT_EQ(std::vector<int>({b.esrc, b.em, b.ev, b.emm, b.emv, b.elm, b.elv}), std::vector<int>({1, 1, 30, 0, 40, 1, 50}));
  // The region with id 0 is dropped. The element named x is kept, with key 0 because it has none,
  // so the children's names don't matter.
  EXPECT_EQ(b.regions, (std::vector<std::pair<int, int>>{{4, 12}, {0, 13}}));
  // The external without an id is dropped, and the one named e is accepted.
  EXPECT_EQ(b.externals, (std::vector<int32_t>{21, 22}));
  // The file's i keeps its low 16 bits: 70000 - 65536 = 4464. The path of 300 characters is cut to
  // 255, and a missing i reads as 0.
  EXPECT_EQ(b.files, (std::vector<std::pair<int, std::string>>{{70000 % 65536, std::string(255, 'p')}, {0, "b"}}));
  // The attribute n fills the path, so the name stays empty.
  EXPECT_TRUE(b.fileNamesEmpty);
  const BroadcastCopy& bare = ListLog::calls[0].second[1];
  EXPECT_EQ(bare.name, "(null)");
  EXPECT_TRUE(bare.regions.empty());
  EXPECT_TRUE(bare.externals.empty());
  EXPECT_TRUE(bare.files.empty());
}

TEST_F(BroadcastManageThreads, MissingListGivesNullEmptyListNoRows) {
  // Without a BroadcastList element the callback still runs, but with null; an empty element gives
  // a list object whose count is 0.
  fanout_.Reply(VQBroadcastManage::kListCode, true, XmlBody("<MicList />"));
  fanout_.Reply(VQBroadcastManage::kListCode, true, XmlBody("<BroadcastList />"));
  ASSERT_EQ(ListLog::calls.size(), 2u);
  EXPECT_TRUE(ListLog::calls[0].first);
  EXPECT_FALSE(ListLog::calls[1].first);
  EXPECT_TRUE(ListLog::calls[1].second.empty());
}

TEST_F(BroadcastManageThreads, OneAndUpdateRepliesAndPushesTellTheFirstBroadcastOnly) {
  // The smaller id stands first, so taking the first in document order gives 3, while the order
  // used for lists would give 9.
  const std::string two = XmlBody(R"(<BroadcastList><Broadcast id="3" /><Broadcast id="9" /></BroadcastList>)");
  EXPECT_EQ(fanout_.Reply(VQBroadcastManage::kOneCode, true, two), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQBroadcastManage::kUpdateCode, true, two), kSendOk);
  // An empty list still counts as a successful reply, but no callback follows: the log stays at
  // two entries, one for each of the replies above. The empty push below is just as silent.
  EXPECT_EQ(fanout_.Reply(VQBroadcastManage::kOneCode, true, XmlBody("<BroadcastList />")), kSendOk);
  fanout_.PushData(two);
  fanout_.PushData(XmlBody("<BroadcastList />"));
  ASSERT_EQ(Log::ones.size(), 2u);
  EXPECT_EQ(Log::ones[0].id, 3);
  EXPECT_EQ(Log::ones[1].id, 3);
  ASSERT_EQ(Pushed::ones.size(), 1u);
  EXPECT_EQ(Pushed::ones[0].id, 3);
  EXPECT_TRUE(ListLog::calls.empty());
}

TEST_F(BroadcastManageThreads, DeletionsAndOwnedReplies) {
  // The type name is matched with its case: "Broadcast" is ignored and "BROADCAST" reported, so 5
  // is the one id logged.
  fanout_.Delete("Broadcast", 4);
  fanout_.Delete("BROADCAST", 5);
  EXPECT_EQ(Log::deleted, std::vector<int>{5});
  EXPECT_EQ(fanout_.Reply(VQBroadcastManage::kDeleteCode, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQBroadcastManage::kDeleteCode, false), kSendErrorReply);
  // The body holds a readable broadcast, yet the failed status wins: the reply returns an error
  // and nothing is handed to the host.
  EXPECT_EQ(fanout_.Reply(VQBroadcastManage::kOneCode, false, XmlBody(R"(<BroadcastList><Broadcast id="3" /></BroadcastList>)")),
            kSendErrorReply);
  EXPECT_TRUE(Log::ones.empty());
}

}  // namespace
