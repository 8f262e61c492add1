#include "managers/mic_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/callback_log.h"
#include "support/centre_fanout.h"
#include "xml/xml_util.h"

namespace {

using qwlpeer::XmlBody;

struct RegionCopy {
  int key;
  int id;
  std::string name;
  bool operator==(const RegionCopy& o) const { return key == o.key && id == o.id && name == o.name; }
};

// What a microphone callback received, kept past the call.
struct MicCopy {
  explicit MicCopy(const VQMic& m)
      : id(m.head.id), ip(m.head.ip), name(m.head.name), status(m.head.status), type(m.head.type), code(m.code),
        level(m.level), Volumn(m.Volumn), isVol(m.isVol), hasRegion(m.hasRegion), regionCount(m.regionCount),
        regionsNull(m.regions == nullptr), terms(m.terms, m.terms + (m.terms ? m.termCount : 0)),
        termCount(m.termCount), strategy_id(m.strategy_id) {
    for (int i = 0; m.regions && i < m.regionCount; ++i) {
      const VQMicMapRegion& r = m.regions[i];
      regions.push_back({r.key, r.region.id, r.region.name});
      untouchedRegionParts = untouchedRegionParts && r.region.text2[0] == '\0' && r.region.count == 0 && !r.region.ids;
    }
  }
  int id;
  std::string ip, name;
  int status, type, code, level, Volumn, isVol, hasRegion, regionCount;
  bool regionsNull;
  std::vector<RegionCopy> regions;
  bool untouchedRegionParts = true;
  std::vector<int32_t> terms;
  int termCount, strategy_id;
};
// The pushed callback logs apart from the one-microphone callback.
struct PushedMicCopy : MicCopy {
  using MicCopy::MicCopy;
};

using Log = CallbackLog<VQMic, MicCopy>;
using Pushed = CallbackLog<VQMic, PushedMicCopy>;

using MicManageThreads = OneAndPushedManagerTest<VQMicManage, Log, Pushed>;

VQMic MakeMic() {
  VQMic mic;
  std::memset(&mic, 0, sizeof mic);
  mic.head.id = 7;
  std::strcpy(mic.head.ip, "10.0.0.7");
  std::strcpy(mic.head.name, "Desk \xB4\xF3\xCC\xFC");  // GBK bytes pass unchanged
  mic.head.status = 2;
  mic.head.type = 5;  // not carried
  mic.code = 3;
  mic.level = 4;
  mic.Volumn = 80;
  mic.isVol = 1;
  mic.strategy_id = 9;
  return mic;
}

TEST(MicManageRequests, ExactTexts) {
  VQMic mic = MakeMic();
  int32_t terms[] = {5, 6};
  mic.terms = terms;
  mic.termCount = 2;
  VQMicMapRegion regions[2];
  std::memset(regions, 0, sizeof regions);
  regions[0].key = 1;
  regions[0].region.id = 11;
  std::strcpy(regions[0].region.name, "Hall");
  regions[1].key = 2;
  regions[1].region.id = 12;
  std::strcpy(regions[1].region.name, "Yard");
  mic.regions = regions;
  mic.regionCount = 2;
  const std::string micBody = XmlBody(
      "<Mic id=\"7\" code=\"3\" name=\"Desk \xB4\xF3\xCC\xFC\" status=\"2\" level=\"4\" ip=\"10.0.0.7\" "
      R"(Volumn="80" isVol="1" term="5,6" strategy_id="9"><Region key="1" id="11" name="Hall" />)"
      R"(<Region key="2" id="12" name="Yard" /></Mic>)");
  EXPECT_EQ(VQMicManage::BuildMicXml(&mic), micBody);

  int32_t micIds[] = {1, 2};
  int32_t termIds[] = {3};
  VQMicAlarm alarm;
  std::memset(&alarm, 0, sizeof alarm);
  alarm.IsAlarm = 7;
  alarm.micIds = micIds;
  alarm.micCount = 2;
  alarm.termIds = termIds;
  alarm.termCount = 1;
  std::strcpy(alarm.msg, "Fire & smoke");
  const int32_t broadcastTerms[] = {4, 9};

  const struct {
    std::string built;
    std::string expected;
  } cases[] = {
      {VQMicManage::BuildGetListRequest(1), "GET QWL/1.0\r\nCSeq: 1\r\nData: MicList\r\n\r\n"},
      {VQMicManage::BuildGetByIdRequest(2, 7), "GET QWL/1.0\r\nCSeq: 2\r\nData: Mic\r\nId: 7\r\n\r\n"},
      {VQMicManage::BuildRenameRequest(3, 7, "Desk \xB4\xF3"),
       "SET QWL/1.0\r\nCSeq: 3\r\nType: Mic\r\nId: 7\r\nName: Desk \xB4\xF3\r\n\r\n"},
      {VQMicManage::BuildDeleteRequest(4, 7), "DELETE QWL/1.0\r\nCSeq: 4\r\nType: Mic\r\nId: 7\r\n\r\n"},
      {VQMicManage::BuildUpdateRequest(5, &mic), Framed("SET QWL/1.0\r\nCSeq: 5\r\nData: Mic\r\nId: 7\r\n", micBody)},
      {VQMicManage::BuildAlarmRequest(6, &alarm),
       Framed("SET QWL/1.0\r\nData: Alarm\r\nCSeq: 6\r\n",
              XmlBody(R"(<Alarm mic_id="1,2" term_id="3" IsAlarm="1" msg="Fire &amp; smoke" />)"))},
      {VQMicManage::BuildMicBroadcastRequest(7, 2, broadcastTerms, 2),
       Framed("SET QWL/1.0\r\nCSeq: 7\r\nData: MicBroadcast\r\nId: 2\r\n", XmlBody(R"(<Braodcast term_id="4,9" />)"))},
      {VQMicManage::BuildMicBroadcastRequest(8, 2, broadcastTerms, 0),
       Framed("SET QWL/1.0\r\nCSeq: 8\r\nData: MicBroadcast\r\nId: 2\r\n", XmlBody(R"(<Braodcast term_id="" />)"))},
      {VQMicManage::BuildMicCallRequest(9, 2, 12),
       Framed("SET QWL/1.0\r\nCSeq: 9\r\nData: MicCall\r\nId: 2\r\n", XmlBody(R"(<Call called_id="12" />)"))},
      // Refused: nothing to send.
      {VQMicManage::BuildUpdateRequest(5, nullptr), ""},
      {VQMicManage::BuildAlarmRequest(6, nullptr), ""},
      {VQMicManage::BuildMicBroadcastRequest(7, 2, nullptr, 2), ""},
      {VQMicManage::BuildRenameRequest(3, 7, "a\r\nb"), ""},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].built, cases[i].expected) << i;
}

TEST(MicManageRequests, AClearedAlarmWithoutIdsAndAMicWithoutListsWriteEmptyTexts) {
  VQMicAlarm alarm;
  std::memset(&alarm, 0, sizeof alarm);
  EXPECT_EQ(VQMicManage::BuildAlarmRequest(1, &alarm),
            Framed("SET QWL/1.0\r\nData: Alarm\r\nCSeq: 1\r\n",
                   XmlBody(R"(<Alarm mic_id="" term_id="" IsAlarm="0" msg="" />)")));
  alarm.micCount = 3;  // a count without an array
  EXPECT_EQ(VQMicManage::BuildAlarmRequest(1, &alarm), "");
  VQMic mic = MakeMic();
  EXPECT_EQ(VQMicManage::BuildMicXml(&mic),
            XmlBody("<Mic id=\"7\" code=\"3\" name=\"Desk \xB4\xF3\xCC\xFC\" status=\"2\" level=\"4\" "
                    R"(ip="10.0.0.7" Volumn="80" isVol="1" term="" strategy_id="9" />)"));
  mic.termCount = 4;
  EXPECT_EQ(VQMicManage::BuildMicXml(&mic), "");
  mic.termCount = 0;
  mic.regionCount = 2;
  EXPECT_EQ(VQMicManage::BuildMicXml(&mic), "");
}

TEST(MicManageRequests, AnAlarmTextIsReadNoFurtherThanItsArray) {
  VQMicAlarm alarm;
  std::memset(&alarm, 'x', sizeof alarm);  // no terminator in the text, nor behind it
  alarm.micIds = nullptr;
  alarm.micCount = 0;
  alarm.termIds = nullptr;
  alarm.termCount = 0;
  const std::string text = VQMicManage::BuildAlarmRequest(1, &alarm);
  EXPECT_NE(text.find("msg=\"" + std::string(sizeof alarm.msg, 'x') + "\""), std::string::npos);
}

// Reads a "Mic" element from its text.
struct ParsedMic {
  explicit ParsedMic(const std::string& element) {
    std::memset(&mic, 0, sizeof mic);
    xml::Parse(doc, XmlBody(element));
    VQMicManage::ParseMic(doc.FirstChildElement("Mic"), mic);
  }
  ~ParsedMic() {
    delete[] mic.regions;
    delete[] mic.terms;
  }
  TiXmlDocument doc;
  VQMic mic;
};

std::string IdText(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + ",";
  return text;
}

TEST(MicManageReaders, TermListsKeepTheLowSixteenBitsUpToTheirCap) {
  const struct {
    std::string term;
    std::vector<int32_t> ids;
  } cases[] = {
      {"3,17,,42", {3, 17, 42}}, {"70000", {4464}}, {" 5,-1,x", {5, 65535, 0}}, {"", {}}, {",,", {}},
  };
  for (const auto& c : cases) {
    ParsedMic parsed("<Mic term=\"" + c.term + "\" />");
    EXPECT_EQ(parsed.mic.termCount, static_cast<int>(c.ids.size())) << c.term;
    EXPECT_EQ(std::vector<int32_t>(parsed.mic.terms, parsed.mic.terms + parsed.mic.termCount), c.ids) << c.term;
    EXPECT_EQ(parsed.mic.terms == nullptr, c.ids.empty()) << c.term;
  }
  for (int count : {VQ_MAX_MIC_TERMS, VQ_MAX_MIC_TERMS + 1, 3 * VQ_MAX_MIC_TERMS}) {
    ParsedMic parsed("<Mic term=\"" + IdText(count) + "\" />");
    ASSERT_EQ(parsed.mic.termCount, VQ_MAX_MIC_TERMS) << count;
    EXPECT_EQ(parsed.mic.terms[0], 1);
    EXPECT_EQ(parsed.mic.terms[VQ_MAX_MIC_TERMS - 1], VQ_MAX_MIC_TERMS);
  }
}

TEST(MicManageReaders, RegionsNeedAKeyAndANameAndWalkEveryLaterElement) {
  ParsedMic parsed(
      R"(<Mic><x key="9" name="before the first" /><Region key="1" id="5" name="A" /><Region id="6" name="B" />)"
      R"(<Other key="2" id="7" name="C" /><!-- c --><Region key="3" id="8" /></Mic>)");
  const MicCopy mic(parsed.mic);
  EXPECT_EQ(mic.hasRegion, 1);
  EXPECT_EQ(mic.regions, (std::vector<RegionCopy>{{1, 5, "A"}, {2, 7, "C"}}));
  EXPECT_EQ(mic.regionCount, 2);
  EXPECT_TRUE(mic.untouchedRegionParts);

  ParsedMic none(R"(<Mic id="1"><x key="1" name="n" /></Mic>)");
  EXPECT_EQ(none.mic.hasRegion, 0);
  EXPECT_EQ(none.mic.regionCount, 0);
  EXPECT_EQ(none.mic.regions, nullptr);

  ParsedMic unnamed(R"(<Mic><Region key="1" /></Mic>)");
  EXPECT_EQ(unnamed.mic.hasRegion, 1);
  EXPECT_EQ(unnamed.mic.regionCount, 0);
}

std::string Regions(int count, int firstKey = 1) {
  std::string rows;
  for (int i = 0; i < count; ++i)
    rows += "<Region key=\"" + std::to_string(firstKey + i) + "\" id=\"" + std::to_string(100 + i) + "\" name=\"r\" />";
  return rows;
}

TEST(MicManageReaders, RegionsStopAtSixteenKeptOnes) {
  for (int count : {VQ_MAX_MIC_REGIONS, VQ_MAX_MIC_REGIONS + 1, 40}) {
    // Skipped rows do not count against the cap.
    ParsedMic parsed("<Mic><Region id=\"1\" name=\"no key\" />" + Regions(count) + "</Mic>");
    ASSERT_EQ(parsed.mic.regionCount, VQ_MAX_MIC_REGIONS) << count;
    EXPECT_EQ(parsed.mic.regions[0].key, 1);
    EXPECT_EQ(parsed.mic.regions[VQ_MAX_MIC_REGIONS - 1].key, VQ_MAX_MIC_REGIONS);
  }
}

TEST(MicManageReaders, FieldsWidthsAndStatus) {
  ParsedMic parsed("<Mic id=\"4\" code=\"-2\" name=\"" + std::string(130, 'n') +
                   "\" level=\"3\" ip=\"" + std::string(40, '1') +
                   "\" status=\"3\" Volumn=\"250\" isVol=\"5\" strategy_id=\"6\" type=\"9\" />");
  const MicCopy mic(parsed.mic);
  EXPECT_EQ(mic.id, 4);
  EXPECT_EQ(mic.code, -2);
  EXPECT_EQ(mic.name, std::string(128, 'n'));
  EXPECT_EQ(mic.level, 3);
  EXPECT_EQ(mic.ip, std::string(32, '1'));
  EXPECT_EQ(mic.status, 0);
  EXPECT_EQ(mic.Volumn, 250);
  EXPECT_EQ(mic.isVol, 1);
  EXPECT_EQ(mic.strategy_id, 6);
  EXPECT_EQ(mic.type, 0);
  EXPECT_EQ(ParsedMic(R"(<Mic status="8" />)").mic.head.status, 8);
}

TEST_F(MicManageThreads, ListReplyGivesEveryMicrophoneWithItsListsAndGbkNames) {
  fanout_.Reply(VQMicManage::kListCode, true,
                XmlBody("<MicList><Mic id=\"1\" code=\"2\" name=\"\xC2\xF3\xBF\xCB\" level=\"3\" ip=\"10.0.0.1\" "
                        R"(status="4" Volumn="55" isVol="0" term="8,9" strategy_id="6">)"
                        "<Region key=\"1\" id=\"5\" name=\"\xC7\xF8\" /></Mic><Other id=\"2\" /></MicList>"));
  ASSERT_EQ(Log::lists.size(), 1u);
  ASSERT_EQ(Log::lists[0].records.size(), 2u);
  const MicCopy& a = Log::lists[0].records[0];
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(a.code, 2);
  EXPECT_EQ(a.name, "\xC2\xF3\xBF\xCB");
  EXPECT_EQ(a.level, 3);
  EXPECT_EQ(a.ip, "10.0.0.1");
  EXPECT_EQ(a.status, 4);
  EXPECT_EQ(a.Volumn, 55);
  EXPECT_EQ(a.isVol, 0);
  EXPECT_EQ(a.terms, (std::vector<int32_t>{8, 9}));
  EXPECT_EQ(a.strategy_id, 6);
  EXPECT_EQ(a.hasRegion, 1);
  EXPECT_EQ(a.regions, (std::vector<RegionCopy>{{1, 5, "\xC7\xF8"}}));
  const MicCopy& b = Log::lists[0].records[1];
  EXPECT_EQ(b.id, 2);
  EXPECT_TRUE(b.regionsNull);
  EXPECT_EQ(b.termCount, 0);
  EXPECT_EQ(b.hasRegion, 0);
  EXPECT_TRUE(Log::ones.empty());
  EXPECT_TRUE(Pushed::ones.empty());
}

TEST_F(MicManageThreads, EmptyListGivesAnArrayMissingListNone) {
  fanout_.Reply(VQMicManage::kListCode, true, XmlBody("<MicList />"));
  fanout_.Reply(VQMicManage::kListCode, true, XmlBody("<CapList />"));
  ASSERT_EQ(Log::lists.size(), 2u);
  EXPECT_FALSE(Log::lists[0].nullArray);
  EXPECT_TRUE(Log::lists[0].records.empty());
  EXPECT_TRUE(Log::lists[1].nullArray);
}

TEST_F(MicManageThreads, OneMicrophoneIsTheFirstOfItsListAndReleasesTheWaitWithoutOne) {
  EXPECT_EQ(fanout_.Reply(VQMicManage::kOneCode, true,
                          XmlBody(R"(<MicList><Mic id="3" term="4" /><Mic id="4" /></MicList>)")),
            kSendOk);
  EXPECT_EQ(fanout_.Reply(VQMicManage::kOneCode, true, XmlBody("<MicList />")), kSendOk);
  EXPECT_EQ(fanout_.Reply(VQMicManage::kOneCode, true, XmlBody("<Mic id=\"5\" />")), kSendOk);
  ASSERT_EQ(Log::ones.size(), 1u);
  EXPECT_EQ(Log::ones[0].id, 3);
  EXPECT_EQ(Log::ones[0].terms, std::vector<int32_t>{4});
  EXPECT_TRUE(Pushed::ones.empty());
  EXPECT_TRUE(Log::lists.empty());
}

TEST_F(MicManageThreads, PushedListReachesThePushedCallbackInOrder) {
  fanout_.PushData(XmlBody(R"(<MicList><Mic id="5" term="1,2" /><Mic id="6" /></MicList>)"));
  fanout_.PushData(XmlBody(R"(<Mic id="7" />)"));
  ASSERT_EQ(Pushed::ones.size(), 2u);
  EXPECT_EQ(Pushed::ones[0].id, 5);
  EXPECT_EQ(Pushed::ones[0].terms, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Pushed::ones[1].id, 6);
  EXPECT_TRUE(Pushed::ones[1].terms.empty());
  EXPECT_TRUE(Log::ones.empty());
}

TEST_F(MicManageThreads, DeletionsTakeTheUpperCaseTag) {
  fanout_.Delete("Mic", 4);
  fanout_.Delete("MIC", 5);
  EXPECT_EQ(Log::deleted, std::vector<int>{5});
}

TEST_F(MicManageThreads, EveryOwnedRequestIsAnswered) {
  for (int code : {VQMicManage::kRenameCode, VQMicManage::kUpdateCode, VQMicManage::kDeleteCode,
                   VQMicManage::kBroadcastCode, VQMicManage::kCallCode}) {
    EXPECT_EQ(fanout_.Reply(code, true), kSendOk) << code;
    EXPECT_EQ(fanout_.Reply(code, false), kSendErrorReply) << code;
  }
  EXPECT_EQ(fanout_.Reply(VQMicManage::kOneCode, false, XmlBody(R"(<MicList><Mic id="3" /></MicList>)")),
            kSendErrorReply);
  EXPECT_TRUE(Log::ones.empty());
  EXPECT_TRUE(Log::lists.empty());
}

}  // namespace

namespace {

TEST(MicManageMaintenance, EachBuilderNotesItsCodeOnItsOwnThreadAndStatusRepliesCarryTheCSeq) {
  const int32_t ids[] = {1};
  const VQMic mic = MakeMic();
  const struct {
    std::function<std::string()> build;
    int code;
  } cases[] = {
      {[] { return VQMicManage::BuildGetListRequest(1); }, VQMicManage::kListCode},
      {[] { return VQMicManage::BuildGetByIdRequest(1, 2); }, VQMicManage::kOneCode},
      {[] { return VQMicManage::BuildRenameRequest(1, 2, "n"); }, VQMicManage::kRenameCode},
      {[&] { return VQMicManage::BuildUpdateRequest(1, &mic); }, VQMicManage::kUpdateCode},
      {[] { return VQMicManage::BuildDeleteRequest(1, 2); }, VQMicManage::kDeleteCode},
      {[&] { return VQMicManage::BuildMicBroadcastRequest(1, 2, ids, 1); }, VQMicManage::kBroadcastCode},
      {[] { return VQMicManage::BuildMicCallRequest(1, 2, 3); }, VQMicManage::kCallCode},
  };
  for (const auto& c : cases) {
    c.build();
    EXPECT_EQ(VQMicManage::LastBuiltCode(), c.code);
  }
  int elsewhere = -1;
  std::thread([&] { elsewhere = VQMicManage::LastBuiltCode(); }).join();
  EXPECT_EQ(elsewhere, 0) << "another thread built nothing";

  EXPECT_EQ(VQMicManage::BuildOkReply(12), "QWL/1.0 200 OK\r\nCSeq: 12\r\n\r\n");
  EXPECT_EQ(VQMicManage::BuildErrorReply(13), "QWL/1.0 400 Error\r\nCSeq: 13\r\n\r\n");
}

TEST_F(MicManageThreads, ClearedCallbacksHearNothing) {
  manager_.ClearCallbacks();
  fanout_.Reply(VQMicManage::kListCode, true, XmlBody(R"(<MicList><Mic id="1" /></MicList>)"));
  fanout_.Reply(VQMicManage::kOneCode, true, XmlBody(R"(<MicList><Mic id="3" /></MicList>)"));
  fanout_.PushData(XmlBody(R"(<MicList><Mic id="5" /></MicList>)"));
  fanout_.Delete("MIC", 5);
  EXPECT_TRUE(Log::lists.empty());
  EXPECT_TRUE(Log::ones.empty());
  EXPECT_TRUE(Pushed::ones.empty());
  EXPECT_TRUE(Log::deleted.empty());
  // Set again, they hear the same messages.
  manager_.SetCallbacks(&Log::List, &Log::One, &Log::Deleted, &Pushed::One);
  fanout_.Reply(VQMicManage::kListCode, true, XmlBody(R"(<MicList><Mic id="1" /></MicList>)"));
  fanout_.Delete("MIC", 5);
  EXPECT_EQ(Log::lists.size(), 1u);
  EXPECT_EQ(Log::deleted, std::vector<int>{5});
}

}  // namespace
