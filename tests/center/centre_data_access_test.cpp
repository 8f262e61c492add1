// The data functions by type and the callback registration by code: every cell of both
// tables, through the exported functions, against the test peer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "center/request_road.h"
#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/fire_manage.h"
#include "managers/mic_manage.h"
#include "managers/region_manage.h"
#include "managers/server_config_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/task_manage.h"
#include "managers/terminal_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"
#include "media/client_task_mgr.h"

namespace {

using centretest::RequestRoadTest;
using centretest::WaitFor;
using qwlpeer::XmlBody;
using namespace std::chrono_literals;

enum Function { kList, kUpdate, kAdd, kDelete, kById };

// A record big enough for every type, zeroed, with the ids and values the cells send.
union AnyRecord {
  VQTerminal terminal;
  QWLTask task;
  VQUser user;
  VQRegion region;
  VQMic mic;
  VQSwitchPower device;
  VQCap cap;
  VQFire fire;
  YVTerminalMapsViewItem item;
  VQMicAlarm alarm;
  YVCallStrategy strategy;
  VQScheme scheme;
};

AnyRecord Record() {
  AnyRecord r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// A zeroed record that no request changes.
const AnyRecord& Zero() {
  static const AnyRecord zero = Record();
  return zero;
}

AnyRecord TerminalRecord() {
  AnyRecord r = Record();
  r.terminal.head.id = 5;
  std::memset(r.terminal.head.name, 'n', sizeof r.terminal.head.name);  // fills its field
  r.terminal.volume = 30;
  r.terminal.power = 1;
  r.terminal.defaultVolumn = 60;
  r.terminal.defaultPower = 0;
  return r;
}

int Call(VQCenterHandle h, Function function, int type, AnyRecord* record) {
  switch (function) {
    case kList: return getDataList(h, type);
    case kUpdate: return updateData(h, type, record);
    case kAdd: return addData(h, type, record);
    case kDelete: return delData(h, type, 7);
    case kById: return getDataById(h, type, 7);
  }
  return -2;
}

struct Cell {
  int code;
  bool posted;
  std::function<std::string(int cseq)> expected;
};

// The accepted cells; every other (function, type) answers -1.
std::map<std::pair<Function, int>, Cell> AcceptedCells() {
  using T = VQTerminalManage;
  static VQPlayTaskManage play;
  static const AnyRecord terminal = TerminalRecord();
  const std::string name(terminal.terminal.head.name, sizeof terminal.terminal.head.name);
  auto task = [](int s, std::string (VQTaskBaseManage::*build)(QWLTask*, int) const) {
    AnyRecord r = Record();
    return (play.*build)(&r.task, s);
  };
  auto scheme = [](int s, std::string (*build)(int, const VQScheme*, VQSchemeType)) {
    AnyRecord r = Record();
    return build(s, &r.scheme, kScheme);
  };
  return {
      {{kList, 0}, {3, true, T::BuildGetListRequest}},
      {{kUpdate, 0}, {10, false, [](int s) { return T::BuildUpdateRequest(s, &terminal.terminal); }}},
      {{kDelete, 0}, {7, false, [](int s) { return T::BuildDeleteByType(s, "01", 7); }}},
      {{kUpdate, 1}, {6, false, [name](int s) { return T::BuildSetName(s, "01", 5, name.c_str()); }}},
      {{kUpdate, 2}, {4, false, [](int s) { return T::BuildSetVolumeRequest(s, "01", 5, 30); }}},
      {{kUpdate, 3}, {5, false, [](int s) { return T::BuildSetPowerRequest(s, "01", 5, 1); }}},
      {{kUpdate, 14}, {9, false, [](int s) { return T::BuildKeepVolumeRequest(s, "01", 5, 60); }}},
      {{kUpdate, 15}, {8, false, [](int s) { return T::BuildKeepPowerRequest(s, "01", 5, 0); }}},
      {{kList, 4}, {11, true, [](int s) { return play.BuildGetTaskListRequest(s); }}},
      {{kUpdate, 4}, {18, false, [task](int s) { return task(s, &VQTaskBaseManage::BuildUpdateTaskRequest); }}},
      {{kAdd, 4}, {13, false, [task](int s) { return task(s, &VQTaskBaseManage::BuildAddTaskRequest); }}},
      {{kDelete, 4}, {19, false, [](int s) { return play.BuildDeleteTaskRequest(7, s); }}},
      {{kUpdate, 5}, {14, false, [](int s) { return play.BuildRunTaskRequest(0, s); }}},
      {{kUpdate, 6}, {15, false, [](int s) { return play.BuildEndTaskRequest(0, s); }}},
      {{kUpdate, 18}, {17, false, [](int s) { return play.BuildPlayTaskRequest(0, s); }}},
      {{kUpdate, 19}, {16, false, [](int s) { return play.BuildPauseTaskRequest(0, s); }}},
      {{kList, 7}, {121, true, VQUserManage::BuildGetListRequest}},
      {{kUpdate, 7}, {123, false, [](int s) { return VQUserManage::BuildUpdateRequest(s, &Zero().user); }}},
      {{kAdd, 7}, {122, false, [](int s) { return VQUserManage::BuildAddRequest(s, &Zero().user); }}},
      {{kDelete, 7}, {124, false, [](int s) { return VQUserManage::BuildDeleteRequest(s, 7); }}},
      {{kList, 8}, {126, true, VQRegionManage::BuildGetListRequest}},
      {{kUpdate, 8}, {128, false, [](int s) { return VQRegionManage::BuildUpdateRequest(s, &Zero().region); }}},
      {{kAdd, 8}, {127, false, [](int s) { return VQRegionManage::BuildAddRequest(s, &Zero().region); }}},
      {{kDelete, 8}, {129, false, [](int s) { return VQRegionManage::BuildDeleteRequest(s, 7); }}},
      {{kList, 9},
       {148, false, [](int s) { return VQServerConfigManage::BuildRequest(VQServerConfigManage::kGetMediaDir, s); }}},
      {{kList, 10}, {65, true, VQMicManage::BuildGetListRequest}},
      {{kUpdate, 10}, {68, false, [](int s) { return VQMicManage::BuildUpdateRequest(s, &Zero().mic); }}},
      {{kDelete, 10}, {69, false, [](int s) { return VQMicManage::BuildDeleteRequest(s, 7); }}},
      {{kById, 10}, {66, false, [](int s) { return VQMicManage::BuildGetByIdRequest(s, 7); }}},
      {{kUpdate, 12},
       {119, false, [](int s) { return VQSwitchPowerManage::BuildUpdateRequest(s, &Zero().device); }}},
      {{kDelete, 12}, {117, false, [](int s) { return VQSwitchPowerManage::BuildDeleteRequest(s, 7); }}},
      {{kList, 13}, {72, true, VQCaptrueManage::BuildGetListRequest}},
      {{kUpdate, 13}, {75, false, [](int s) { return VQCaptrueManage::BuildUpdateRequest(s, &Zero().cap); }}},
      {{kDelete, 13}, {74, false, [](int s) { return VQCaptrueManage::BuildDeleteRequest(s, 7); }}},
      {{kList, 16}, {111, true, VQFireManage::BuildGetListRequest}},
      {{kUpdate, 16}, {115, false, [](int s) { return VQFireManage::BuildUpdateRequest(s, &Zero().fire); }}},
      {{kDelete, 16}, {113, false, [](int s) { return VQFireManage::BuildDeleteRequest(s, 7); }}},
      {{kById, 16}, {112, false, [](int s) { return VQFireManage::BuildGetByIdRequest(s, 7); }}},
      {{kList, 17}, {163, false, YVTerminalMapsViewMgr::BuildGetListRequest}},
      {{kUpdate, 17},
       {164, false, [](int s) { return YVTerminalMapsViewMgr::BuildUpdateRequest(s, &Zero().item); }}},
      {{kAdd, 17}, {166, false, [](int s) { return YVTerminalMapsViewMgr::BuildAddRequest(s, &Zero().item); }}},
      {{kDelete, 17}, {165, false, [](int s) { return YVTerminalMapsViewMgr::BuildDeleteRequest(s, 7); }}},
      {{kUpdate, 20}, {68, false, [](int s) { return VQMicManage::BuildAlarmRequest(s, &Zero().alarm); }}},
      // The client task goes without its file rows, as the manager that took it builds it.
      {{kUpdate, 21}, {168, false, [](int s) {
         VQClientTaskMgr clients([] { return std::string(); });
         AnyRecord r = Record();
         clients.SetClientTask(&r.task);
         return clients.BuildUpdateTaskRequest(&r.task, s);
       }}},
      {{kUpdate, 22}, {169, false, [](int s) { return VQClientTaskMgr([] { return std::string(); }).BuildEndTaskRequest(0, s); }}},
      {{kList, 23}, {174, true, YVCallStrategyMgr::BuildGetListRequest}},
      {{kUpdate, 23},
       {176, false, [](int s) { return YVCallStrategyMgr::BuildUpdateRequest(s, &Zero().strategy); }}},
      {{kAdd, 23}, {175, false, [](int s) { return YVCallStrategyMgr::BuildAddRequest(s, &Zero().strategy); }}},
      {{kDelete, 23}, {177, false, [](int s) { return YVCallStrategyMgr::BuildDeleteRequest(s, 7); }}},
      {{kList, 24}, {76, true, [](int s) { return VQSchemeManage::BuildGetListRequest(s, kScheme); }}},
      {{kUpdate, 24}, {78, false, [scheme](int s) { return scheme(s, &VQSchemeManage::BuildUpdateRequest); }}},
      {{kAdd, 24},
       {77, false,
        [](int s) {
          AnyRecord r = Record();
          return VQSchemeManage::BuildAddRequest(s, &r.scheme, kScheme);
        }}},
      {{kDelete, 24},
       {79, false,
        [](int s) {
          VQScheme deleted{};
          deleted.Id = 7;
          return VQSchemeManage().BuildDeleteRequest(s, &deleted, kScheme);
        }}},
  };
}

using CentreDataAccessThreads = RequestRoadTest;

TEST_F(CentreDataAccessThreads, EveryCellOfTheDataTypeTable) {
  const auto accepted = AcceptedCells();
  for (Function function : {kList, kUpdate, kAdd, kDelete, kById}) {
    for (int type = -1; type <= 25; ++type) {
      SCOPED_TRACE("function " + std::to_string(function) + ", type " + std::to_string(type));
      AnyRecord record = type == 0 || type == 1 || type == 2 || type == 3 || type == 14 || type == 15
                             ? TerminalRecord()
                             : Record();
      const size_t sentBefore = road_.Requests().size();
      const size_t codesBefore = road_.Codes().size();
      const auto cell = accepted.find({function, type});
      if (cell == accepted.end()) {
        EXPECT_EQ(Call(road_.Handle(), function, type, &record), -1);
        EXPECT_EQ(road_.Requests().size(), sentBefore);
        continue;
      }
      std::future<int> result =
          std::async(std::launch::async, [&] { return Call(road_.Handle(), function, type, &record); });
      qwlpeer::Message sent;
      ASSERT_TRUE(road_.WaitForRequests(sentBefore + 1, &sent));
      EXPECT_EQ(sent.raw, cell->second.expected(sent.CSeq()));
      if (cell->second.posted) {
        ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
      } else {
        EXPECT_EQ(result.wait_for(5ms), std::future_status::timeout);
      }
      ASSERT_TRUE(road_.Answer(sent.CSeq()));
      const int outcome = result.get();
      EXPECT_TRUE(outcome == kSendOk || outcome == kSendErrorReply) << outcome;
      ASSERT_TRUE(road_.WaitForCodes(codesBefore + 1));
      EXPECT_EQ(road_.Codes().back(), cell->second.code);
    }
  }
}

TEST_F(CentreDataAccessThreads, NullRecordsAndHandlesAreRefusedInTheirOrder) {
  AnyRecord record = Record();
  EXPECT_EQ(updateData(road_.Handle(), 0, nullptr), -1);
  EXPECT_EQ(addData(road_.Handle(), 8, nullptr), -1);
  EXPECT_EQ(getDataList(nullptr, 0), -1);
  EXPECT_EQ(updateData(nullptr, 2, &record), -1);
  int notACentre = 0;
  EXPECT_EQ(delData(&notACentre, 0, 1), -1);
  EXPECT_EQ(setCallbackHandle(nullptr, 0, nullptr), -1);
  EXPECT_EQ(setCallbackHandle(road_.Handle(), 46, nullptr), -1);
  EXPECT_EQ(setCallbackHandle(road_.Handle(), -1, nullptr), -1);
  char* name = nullptr;
  EXPECT_EQ(getServerName(road_.Handle(), nullptr, 0), -1);
  EXPECT_EQ(getServerName(nullptr, &name, 0), -1);
  EXPECT_TRUE(road_.Requests().empty());
}

TEST_F(CentreDataAccessThreads, AWaitedListBlocksWhileAPostedOneReturnsAtOnce) {
  std::future<int> maps = std::async(std::launch::async, [&] { return getDataList(road_.Handle(), 17); });
  qwlpeer::Message sent;
  ASSERT_TRUE(road_.WaitForRequests(1, &sent));
  // Busy meanwhile: refused at once, nothing sent.
  EXPECT_EQ(getDataList(road_.Handle(), 8), kSendBusy);
  EXPECT_EQ(road_.Requests().size(), 1u);
  ASSERT_TRUE(road_.Answer(sent.CSeq()));
  EXPECT_EQ(maps.get(), kSendOk);
  EXPECT_EQ(getDataList(road_.Handle(), 8), kSendOk);  // the reply never came, yet it returned
}

TEST_F(CentreDataAccessThreads, AddDataWritesTheRepliedIdBackOnZeroOnly) {
  AnyRecord record = Record();
  record.region.id = 100;
  road_.AnswerAllWith(false);
  EXPECT_EQ(addData(road_.Handle(), 8, &record), kSendErrorReply);
  EXPECT_EQ(record.region.id, 100);
  road_.AnswerAllWith(true, XmlBody(R"(<MapsItem id="65534" />)"));
  EXPECT_EQ(addData(road_.Handle(), 17, &record), kSendOk);
  EXPECT_EQ(record.item.id, 65534);
}

// --- Callbacks by code ---

struct Seen {
  int code;
  long value;
};

class SeenLog {
 public:
  static void Add(int code, long value) {
    std::lock_guard<std::mutex> hold(mutex_);
    seen_.push_back({code, value});
  }
  static std::vector<Seen> Of(int code) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<Seen> of;
    for (const Seen& s : seen_) {
      if (s.code == code) of.push_back(s);
    }
    return of;
  }
  static void Clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    seen_.clear();
  }

 private:
  static inline std::mutex mutex_;
  static inline std::vector<Seen> seen_;
};

long IdOf(const VQTerminal& r) { return r.head.id; }
long IdOf(const VQMic& r) { return r.head.id; }
long IdOf(const VQCap& r) { return r.head.id; }
long IdOf(const VQFire& r) { return r.head.id; }
long IdOf(const VQSwitchPower& r) { return r.head.id; }
long IdOf(const VQScheme& r) { return r.Id; }
template <class R>
long IdOf(const R& r) {
  return r.id;
}

// Each host function logs its code and what identifies its argument.
template <int Code, class R>
void VQ_CALLBACK ListOf(const R* records, int count) {
  SeenLog::Add(Code, records && count > 0 ? IdOf(records[0]) : -1);
}
template <int Code, class R>
void VQ_CALLBACK OneOf(const R* record) {
  SeenLog::Add(Code, record ? IdOf(*record) : -1);
}
template <int Code>
void VQ_CALLBACK IntOf(int value) {
  SeenLog::Add(Code, value);
}
template <int Code>
void VQ_CALLBACK TextOf(const char* text) {
  SeenLog::Add(Code, text ? static_cast<long>(std::strlen(text)) : -1);
}
void VQ_CALLBACK SwitchPowerListOf(const VQSwitchPowerList* list) {
  SeenLog::Add(23, list && list->count > 0 ? IdOf(list->records[0]) : -1);
}
void VQ_CALLBACK SeekOf(int event, int seekId) { SeenLog::Add(38, event * 1000L + seekId); }
void VQ_CALLBACK LiveAudioOf(short* /*pcm*/, int bytes) { SeenLog::Add(39, bytes); }
void VQ_CALLBACK RunEnded() {}

struct CallbackCase {
  int code;
  void* callback;
  std::function<void(centretest::RequestRoad&)> trigger;  // null: nothing calls it
  long expected;
};

template <class F>
void* Ptr(F f) {
  return reinterpret_cast<void*>(f);
}

// Answers every request with `body`, then makes the request.
std::function<void(centretest::RequestRoad&)> Reply(const std::string& body,
                                                    std::function<int(centretest::RequestRoad&)> request) {
  return [body, request](centretest::RequestRoad& road) {
    road.AnswerAllWith(true, XmlBody(body));
    EXPECT_EQ(request(road), kSendOk);
  };
}
std::function<void(centretest::RequestRoad&)> Push(const std::string& data, const std::string& body) {
  return [data, body](centretest::RequestRoad& road) {
    qwlpeer::Headers headers;
    if (!data.empty()) headers.emplace_back("Data", data);
    EXPECT_TRUE(road.Peer().Send(0, qwlpeer::BuildPush("SET", headers, XmlBody(body))));
  };
}
std::function<void(centretest::RequestRoad&)> Delete(int index, int id) {
  return [index, id](centretest::RequestRoad& road) {
    const std::string& tag = road.Centre().Managers().At(index)->GetTag();
    qwlpeer::Headers headers;
    if (!tag.empty()) headers.emplace_back("Type", tag);
    headers.emplace_back("Id", std::to_string(id));
    EXPECT_TRUE(road.Peer().Send(0, qwlpeer::BuildPush("DELETE", headers)));
  };
}
std::function<int(centretest::RequestRoad&)> List(int type) {
  return [type](centretest::RequestRoad& road) { return getDataList(road.Handle(), type); };
}
std::function<int(centretest::RequestRoad&)> Update(int type) {
  return [type](centretest::RequestRoad& road) {
    AnyRecord record = Record();
    return updateData(road.Handle(), type, &record);
  };
}

std::vector<CallbackCase> CallbackCases() {
  return {
      {0, Ptr(&ListOf<0, VQTerminal>), Reply(R"(<TerminalList><Terminal id="50" /></TerminalList>)", List(0)), 50},
      {1, Ptr(&OneOf<1, VQTerminal>), Push("", R"(<TerminalList><Terminal id="51" /></TerminalList>)"), 51},
      {2, Ptr(&IntOf<2>), Delete(kTerminalManage, 52), 52},
      {3, Ptr(&ListOf<3, QWLTask>), Reply(R"(<TaskList><Task id="53" /></TaskList>)", List(4)), 53},
      {4, Ptr(&OneOf<4, QWLTask>),
       Reply(R"(<Task id="54" />)", [](centretest::RequestRoad& r) {
         const int posted = r.Centre().GetTask<VQPlayTaskManage>(0);
         return posted;
       }),
       54},
      {5, Ptr(&OneOf<5, QWLTask>), Push("Task", R"(<Task id="55" />)"), 55},
      {6, Ptr(&IntOf<6>), Delete(kPlayTaskManage, 56), 56},
      {7, Ptr(&IntOf<7>), Reply("<x />", Update(5)), 1},
      {8, Ptr(&IntOf<8>), Reply("<x />", Update(6)), 1},
      {9, Ptr(&OneOf<9, QWLTask>),
       Reply(R"(<Task id="59" />)",
             [](centretest::RequestRoad& r) {
               AnyRecord record = Record();
               return addData(r.Handle(), 4, &record);
             }),
       59},
      {10, Ptr(&ListOf<10, QWLTask>), nullptr, 0},
      {11, Ptr(&ListOf<11, VQUser>), Reply(R"(<UserList><User id="61" /></UserList>)", List(7)), 61},
      {12, Ptr(&OneOf<12, VQUser>), Push("", R"(<User id="62" />)"), 62},
      {13, Ptr(&IntOf<13>), Delete(kUserManage, 63), 63},
      {14, Ptr(&ListOf<14, VQRegion>), Reply(R"(<BroadcastRegions><Region id="64" /></BroadcastRegions>)", List(8)),
       64},
      {15, Ptr(&OneOf<15, VQRegion>), Push("", R"(<Region id="65" name="r" />)"), 65},
      {16, Ptr(&IntOf<16>), Delete(kRegionManage, 66), 66},
      {17, Ptr(&TextOf<17>), Reply(R"(<MediaDir directory="/media" />)", List(9)), 6},
      {18, Ptr(&TextOf<18>), nullptr, 0},
      {19, Ptr(&ListOf<19, VQMic>), Reply(R"(<MicList><Mic id="69" /></MicList>)", List(10)), 69},
      {20, Ptr(&OneOf<20, VQMic>),
       Reply(R"(<MicList><Mic id="70" /></MicList>)", [](centretest::RequestRoad& r) { return getDataById(r.Handle(), 10, 70); }), 70},
      {21, Ptr(&OneOf<21, VQMic>), Push("", R"(<MicList><Mic id="71" /></MicList>)"), 71},
      {22, Ptr(&IntOf<22>), Delete(kMicManage, 72), 72},
      {23, Ptr(&SwitchPowerListOf),
       Reply(R"(<SwitchPowerList><SwitchPower id="73" /></SwitchPowerList>)",
             [](centretest::RequestRoad& r) { return r.Centre().GetSwitchPowerList(); }),
       73},
      {24, Ptr(&OneOf<24, VQSwitchPower>), Push("", R"(<SwitchPowerList><SwitchPower id="74" /></SwitchPowerList>)"),
       74},
      {25, Ptr(&IntOf<25>), Delete(kSwitchPowerManage, 75), 75},
      {26, Ptr(&ListOf<26, VQCap>), Reply(R"(<CapList><Cap id="76" /></CapList>)", List(13)), 76},
      {27, Ptr(&OneOf<27, VQCap>), Push("", R"(<CapList><Cap id="77" /></CapList>)"), 77},
      {28, Ptr(&IntOf<28>), Delete(kCaptrueManage, 78), 78},
      {30, Ptr(&ListOf<30, VQFire>), Reply(R"(<FireList><Fire id="80" /></FireList>)", List(16)), 80},
      {31, Ptr(&OneOf<31, VQFire>),
       Reply(R"(<FireList><Fire id="81" /></FireList>)",
             [](centretest::RequestRoad& r) { return getDataById(r.Handle(), 16, 81); }),
       81},
      {32, Ptr(&IntOf<32>), Delete(kFireManage, 82), 82},
      {33, Ptr(&ListOf<33, YVTerminalMapsViewItem>), Reply(R"(<MapsItemList><MapsItem id="83" /></MapsItemList>)", List(17)),
       83},
      {34, Ptr(&OneOf<34, YVTerminalMapsViewItem>), Push("", R"(<MapsItem id="84" />)"), 84},
      {35, Ptr(&IntOf<35>), Delete(kTerminalMapsViewMgr, 85), 85},
      // A stop of the player while none runs still reports event 3.
      {36, Ptr(&IntOf<36>), Push("BROADCAST", R"(<BROADCAST Server="0" />)"), 3},
      {37, Ptr(&IntOf<37>), nullptr, 0},  // the thread of a running file stream calls it
      {38, Ptr(&SeekOf), Push("Seek", R"(<Seek Data="Helped" Id="88" />)"), 5088},
      {39, Ptr(&LiveAudioOf), nullptr, 0},
      {40, Ptr(&ListOf<40, YVCallStrategy>),
       Reply(R"(<CallStrategys><CallStrategy id="90" /></CallStrategys>)", List(23)), 90},
      {41, Ptr(&OneOf<41, YVCallStrategy>), Push("", R"(<CallStrategy id="91" />)"), 91},
      {42, Ptr(&IntOf<42>), Delete(kCallStrategyMgr, 92), 92},
      {43, Ptr(&ListOf<43, VQScheme>), Reply(R"(<SchemeList><Scheme Id="93" /></SchemeList>)", List(24)), 93},
      {44, Ptr(&OneOf<44, VQScheme>), Push("", R"(<Scheme Id="94" />)"), 94},
      {45, Ptr(&IntOf<45>), Delete(kSchemeManage, 95), 95},
  };
}

// Every code registered first, one after the other: each keeps the others in place.
TEST_F(CentreDataAccessThreads, EachCallbackCodeReachesItsOwnCallbackOnly) {
  SeenLog::Clear();
  const std::vector<CallbackCase> cases = CallbackCases();
  for (const CallbackCase& c : cases) ASSERT_EQ(setCallbackHandle(road_.Handle(), c.code, c.callback), 0) << c.code;
  for (const CallbackCase& c : cases) {
    if (!c.trigger) continue;
    SCOPED_TRACE("code " + std::to_string(c.code));
    c.trigger(road_);
    ASSERT_TRUE(WaitFor([&] { return !SeenLog::Of(c.code).empty(); }));
    EXPECT_EQ(SeenLog::Of(c.code).front().value, c.expected);
  }
  // Nothing reached a code that was not triggered for itself.
  for (const CallbackCase& c : cases) {
    EXPECT_LE(SeenLog::Of(c.code).size(), c.trigger ? 2u : 0u) << c.code;
  }
}

TEST_F(CentreDataAccessThreads, NullKeepsACallbackExceptForTheClientTaskCodes) {
  SeenLog::Clear();
  ASSERT_EQ(setCallbackHandle(road_.Handle(), 15, Ptr(&OneOf<15, VQRegion>)), 0);
  ASSERT_EQ(setCallbackHandle(road_.Handle(), 15, nullptr), 0);
  Push("", R"(<Region id="65" name="r" />)")(road_);
  EXPECT_TRUE(WaitFor([] { return SeenLog::Of(15).size() == 1; }));

  ASSERT_EQ(setCallbackHandle(road_.Handle(), 29, Ptr(&RunEnded)), 0);
  ASSERT_EQ(setCallbackHandle(road_.Handle(), 29, nullptr), 0);
  EXPECT_EQ(road_.Centre().GetRunEndedCallback(), &RunEnded);
  for (int code = 36; code <= 39; ++code) EXPECT_EQ(setCallbackHandle(road_.Handle(), code, nullptr), 0);

  // A null clears the client task's callbacks: a later help request reaches nobody, while
  // the region push callback that follows it shows that the pushes were handled.
  ASSERT_EQ(setCallbackHandle(road_.Handle(), 38, Ptr(&SeekOf)), 0);
  ASSERT_EQ(setCallbackHandle(road_.Handle(), 38, nullptr), 0);
  Push("Seek", R"(<Seek Data="Helped" Id="88" />)")(road_);
  Push("", R"(<Region id="66" name="r" />)")(road_);
  EXPECT_TRUE(WaitFor([] { return SeenLog::Of(15).size() == 2; }));
  EXPECT_TRUE(SeenLog::Of(38).empty());
}

}  // namespace
