// Every request method of the centre: the text it sends (its manager's builder with the
// CSeq it drew), the code its reply is matched under, and whether it waits for that
// reply or returns once the text has left.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "center/request_road.h"
#include "managers/backup_mng.h"
#include "managers/broadcast_manage.h"
#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/cascade_info_manage.h"
#include "managers/fire_manage.h"
#include "managers/ftp_info_mgr.h"
#include "managers/level_manage.h"
#include "managers/log_manage.h"
#include "managers/media_manage.h"
#include "managers/mic_manage.h"
#include "managers/region_manage.h"
#include "managers/scheme_manage.h"
#include "managers/server_config_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/task_manage.h"
#include "managers/terminal_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"

namespace {

using centretest::RequestRoadTest;
using namespace std::chrono_literals;

enum class Mode { kPosted, kWaits };

struct MethodCase {
  std::string name;
  std::function<int(VQManageCenter&)> call;
  std::function<std::string(int cseq)> expected;  // the text sent with that CSeq
  int code;
  Mode mode;
};

template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

VQTerminal Terminal() {
  VQTerminal t = Zeroed<VQTerminal>();
  t.head.id = 5;
  std::strcpy(t.head.name, "lobby");
  t.volume = 30;
  t.power = 1;
  t.defaultVolumn = 60;
  t.defaultPower = 0;
  return t;
}

QWLTask Task() {
  QWLTask task = Zeroed<QWLTask>();
  task.id = 12;
  std::strcpy(task.name, "morning");
  return task;
}

VQScheme Scheme() {
  VQScheme scheme = Zeroed<VQScheme>();
  scheme.Id = 3;
  std::strcpy(scheme.SchemeName, "weekday");
  return scheme;
}

std::vector<MethodCase> RecordCases() {
  static VQTerminal terminal = Terminal();
  static int ids[] = {4, 9};
  static VQRegion region = [] {
    VQRegion r = Zeroed<VQRegion>();
    r.id = 8;
    std::strcpy(r.name, "hall");
    return r;
  }();
  static VQUser user = [] {
    VQUser u = Zeroed<VQUser>();
    u.id = 2;
    std::strcpy(u.name, "op");
    return u;
  }();
  static VQCap cap = Zeroed<VQCap>();
  static VQSwitchPower device = Zeroed<VQSwitchPower>();
  static YVTerminalMapsViewItem item = Zeroed<YVTerminalMapsViewItem>();
  static YVCallStrategy strategy = Zeroed<YVCallStrategy>();
  static VQMic mic = Zeroed<VQMic>();
  static VQFire fire = Zeroed<VQFire>();
  static VQMicAlarm alarm = [] {
    VQMicAlarm a = Zeroed<VQMicAlarm>();
    a.IsAlarm = 1;
    std::strcpy(a.msg, "fire in hall");
    return a;
  }();
  using T = VQTerminalManage;
  const Mode W = Mode::kWaits;
  const Mode P = Mode::kPosted;
  return {
      {"GetTerminalList", [](VQManageCenter& c) { return c.GetTerminalList(); }, T::BuildGetListRequest, 3, P},
      {"SetTerminalVolume", [](VQManageCenter& c) { return c.SetTerminalVolume(5, "01", 30); },
       [](int s) { return T::BuildSetVolumeRequest(s, "01", 5, 30); }, 4, W},
      {"SetTaskTerminalVolume", [](VQManageCenter& c) { return c.SetTaskTerminalVolume(ids, 2, "01", 40); },
       [](int s) { return T::BuildSetTerminalsVolumeRequest(s, "01", ids, 2, 40); }, 4, W},
      {"SetTerminalPower", [](VQManageCenter& c) { return c.SetTerminalPower(5, "01", 1); },
       [](int s) { return T::BuildSetPowerRequest(s, "01", 5, 1); }, 5, W},
      {"RenameTerminal", [](VQManageCenter& c) { return c.RenameTerminal(5, "01", "lobby"); },
       [](int s) { return T::BuildSetName(s, "01", 5, "lobby"); }, 6, W},
      {"DeleteTerminal", [](VQManageCenter& c) { return c.DeleteTerminal(5, "01"); },
       [](int s) { return T::BuildDeleteByType(s, "01", 5); }, 7, W},
      {"KeepTerminalPower", [](VQManageCenter& c) { return c.KeepTerminalPower(5, "01", 1); },
       [](int s) { return T::BuildKeepPowerRequest(s, "01", 5, 1); }, 8, W},
      {"KeepTerminalVolume", [](VQManageCenter& c) { return c.KeepTerminalVolume(5, "01", 60); },
       [](int s) { return T::BuildKeepVolumeRequest(s, "01", 5, 60); }, 9, W},
      {"UpdateTerminal", [](VQManageCenter& c) { return c.UpdateTerminal(&terminal); },
       [](int s) { return T::BuildUpdateRequest(s, &terminal); }, 10, W},
      {"GetMicList", [](VQManageCenter& c) { return c.GetMicList(); }, VQMicManage::BuildGetListRequest, 65, P},
      {"GetMicById", [](VQManageCenter& c) { return c.GetMicById(6); },
       [](int s) { return VQMicManage::BuildGetByIdRequest(s, 6); }, 66, W},
      {"RenameMic", [](VQManageCenter& c) { return c.RenameMic(6, "desk"); },
       [](int s) { return VQMicManage::BuildRenameRequest(s, 6, "desk"); }, 67, W},
      {"UpdateMic", [](VQManageCenter& c) { return c.UpdateMic(&mic); },
       [](int s) { return VQMicManage::BuildUpdateRequest(s, &mic); }, 68, W},
      {"SendMicAlarm", [](VQManageCenter& c) { return c.SendMicAlarm(&alarm); },
       [](int s) { return VQMicManage::BuildAlarmRequest(s, &alarm); }, 68, W},
      {"DeleteMic", [](VQManageCenter& c) { return c.DeleteMic(6); },
       [](int s) { return VQMicManage::BuildDeleteRequest(s, 6); }, 69, W},
      {"MicBroadcast", [](VQManageCenter& c) { return c.MicBroadcast(6, ids, 2); },
       [](int s) { return VQMicManage::BuildMicBroadcastRequest(s, 6, ids, 2); }, 70, W},
      {"MicCall", [](VQManageCenter& c) { return c.MicCall(6, 7); },
       [](int s) { return VQMicManage::BuildMicCallRequest(s, 6, 7); }, 71, W},
      {"GetCapList", [](VQManageCenter& c) { return c.GetCapList(); }, VQCaptrueManage::BuildGetListRequest, 72, P},
      {"RenameCap", [](VQManageCenter& c) { return c.RenameCap(2, "line in"); },
       [](int s) { return VQCaptrueManage::BuildRenameRequest(s, 2, "line in"); }, 73, W},
      {"DeleteCap", [](VQManageCenter& c) { return c.DeleteCap(2); },
       [](int s) { return VQCaptrueManage::BuildDeleteRequest(s, 2); }, 74, W},
      {"UpdateCap", [](VQManageCenter& c) { return c.UpdateCap(&cap); },
       [](int s) { return VQCaptrueManage::BuildUpdateRequest(s, &cap); }, 75, W},
      {"GetFireList", [](VQManageCenter& c) { return c.GetFireList(); }, VQFireManage::BuildGetListRequest, 111, P},
      {"GetFireById", [](VQManageCenter& c) { return c.GetFireById(4); },
       [](int s) { return VQFireManage::BuildGetByIdRequest(s, 4); }, 112, W},
      {"DeleteFire", [](VQManageCenter& c) { return c.DeleteFire(4); },
       [](int s) { return VQFireManage::BuildDeleteRequest(s, 4); }, 113, W},
      {"RenameFire", [](VQManageCenter& c) { return c.RenameFire(4, "stairs"); },
       [](int s) { return VQFireManage::BuildRenameRequest(s, 4, "stairs"); }, 114, W},
      {"UpdateFire", [](VQManageCenter& c) { return c.UpdateFire(&fire); },
       [](int s) { return VQFireManage::BuildUpdateRequest(s, &fire); }, 115, W},
      {"GetRegionList", [](VQManageCenter& c) { return c.GetRegionList(); }, VQRegionManage::BuildGetListRequest, 126,
       P},
      {"AddRegion", [](VQManageCenter& c) { return c.AddRegion(&region); },
       [](int s) { return VQRegionManage::BuildAddRequest(s, &region); }, 127, W},
      {"UpdateRegion", [](VQManageCenter& c) { return c.UpdateRegion(&region); },
       [](int s) { return VQRegionManage::BuildUpdateRequest(s, &region); }, 128, W},
      {"DeleteRegion", [](VQManageCenter& c) { return c.DeleteRegion(8); },
       [](int s) { return VQRegionManage::BuildDeleteRequest(s, 8); }, 129, W},
      {"GetSwitchPowerList", [](VQManageCenter& c) { return c.GetSwitchPowerList(); },
       VQSwitchPowerManage::BuildGetListRequest, 116, P},
      {"DeleteSwitchPower", [](VQManageCenter& c) { return c.DeleteSwitchPower(3); },
       [](int s) { return VQSwitchPowerManage::BuildDeleteRequest(s, 3); }, 117, W},
      {"RenameSwitchPower", [](VQManageCenter& c) { return c.RenameSwitchPower(3, "mains"); },
       [](int s) { return VQSwitchPowerManage::BuildRenameRequest(s, 3, "mains"); }, 118, W},
      {"UpdateSwitchPower", [](VQManageCenter& c) { return c.UpdateSwitchPower(&device); },
       [](int s) { return VQSwitchPowerManage::BuildUpdateRequest(s, &device); }, 119, W},
      {"GetUserList", [](VQManageCenter& c) { return c.GetUserList(); }, VQUserManage::BuildGetListRequest, 121, P},
      {"AddUser", [](VQManageCenter& c) { return c.AddUser(&user); },
       [](int s) { return VQUserManage::BuildAddRequest(s, &user); }, 122, W},
      {"UpdateUser", [](VQManageCenter& c) { return c.UpdateUser(&user); },
       [](int s) { return VQUserManage::BuildUpdateRequest(s, &user); }, 123, W},
      {"DeleteUser", [](VQManageCenter& c) { return c.DeleteUser(2); },
       [](int s) { return VQUserManage::BuildDeleteRequest(s, 2); }, 124, W},
      {"GetMapsItemList", [](VQManageCenter& c) { return c.GetMapsItemList(); },
       YVTerminalMapsViewMgr::BuildGetListRequest, 163, W},
      {"UpdateMapsItem", [](VQManageCenter& c) { return c.UpdateMapsItem(&item); },
       [](int s) { return YVTerminalMapsViewMgr::BuildUpdateRequest(s, &item); }, 164, W},
      {"DeleteMapsItem", [](VQManageCenter& c) { return c.DeleteMapsItem(1); },
       [](int s) { return YVTerminalMapsViewMgr::BuildDeleteRequest(s, 1); }, 165, W},
      {"AddMapsItem", [](VQManageCenter& c) { return c.AddMapsItem(&item); },
       [](int s) { return YVTerminalMapsViewMgr::BuildAddRequest(s, &item); }, 166, W},
      {"GetCallStrategyList", [](VQManageCenter& c) { return c.GetCallStrategyList(); },
       YVCallStrategyMgr::BuildGetListRequest, 174, P},
      {"AddCallStrategy", [](VQManageCenter& c) { return c.AddCallStrategy(&strategy); },
       [](int s) { return YVCallStrategyMgr::BuildAddRequest(s, &strategy); }, 175, W},
      {"UpdateCallStrategy", [](VQManageCenter& c) { return c.UpdateCallStrategy(&strategy); },
       [](int s) { return YVCallStrategyMgr::BuildUpdateRequest(s, &strategy); }, 176, W},
      {"DeleteCallStrategy", [](VQManageCenter& c) { return c.DeleteCallStrategy(9); },
       [](int s) { return YVCallStrategyMgr::BuildDeleteRequest(s, 9); }, 177, W},
  };
}

// Every operation of every kind, with the code 76 + 4 x kind + operation.
std::vector<MethodCase> SchemeCases() {
  std::vector<MethodCase> cases;
  for (VQSchemeType kind : {kScheme, kAmpScheme, kPowerScheme}) {
    const std::string k = std::to_string(kind);
    const int first = 76 + 4 * kind;
    cases.push_back({"GetSchemeList " + k, [kind](VQManageCenter& c) { return c.GetSchemeList(kind); },
                     [kind](int s) { return VQSchemeManage::BuildGetListRequest(s, kind); }, first, Mode::kPosted});
    cases.push_back({"AddScheme " + k,
                     [kind](VQManageCenter& c) {
                       VQScheme scheme = Scheme();
                       return c.AddScheme(&scheme, kind);
                     },
                     [kind](int s) {
                       VQScheme scheme = Scheme();
                       return VQSchemeManage::BuildAddRequest(s, &scheme, kind);
                     },
                     first + 1, Mode::kWaits});
    cases.push_back({"UpdateScheme " + k,
                     [kind](VQManageCenter& c) {
                       const VQScheme scheme = Scheme();
                       return c.UpdateScheme(&scheme, kind);
                     },
                     [kind](int s) {
                       const VQScheme scheme = Scheme();
                       return VQSchemeManage::BuildUpdateRequest(s, &scheme, kind);
                     },
                     first + 2, Mode::kWaits});
    cases.push_back({"DeleteScheme " + k,
                     [kind](VQManageCenter& c) {
                       const VQScheme scheme = Scheme();
                       return c.DeleteScheme(&scheme, kind);
                     },
                     [kind](int s) {
                       const VQScheme scheme = Scheme();
                       return VQSchemeManage().BuildDeleteRequest(s, &scheme, kind);
                     },
                     first + 3, Mode::kWaits});
    cases.push_back({"ToggleSchemeStatus " + k,
                     [kind](VQManageCenter& c) {
                       VQScheme scheme = Scheme();
                       return c.ToggleSchemeStatus(&scheme, kind);
                     },
                     [kind](int s) {
                       VQScheme scheme = Scheme();
                       return VQSchemeManage::BuildToggleStatusRequest(s, &scheme, kind);
                     },
                     first + 2, Mode::kWaits});
  }
  return cases;
}

std::vector<MethodCase> ServerConfigCases() {
  using C = VQServerConfigManage;
  static VQNetworkSettings settings = Zeroed<VQNetworkSettings>();
  auto row = [](const char* name, std::function<int(VQManageCenter&)> call, C::Request request,
                const char* text) {
    return MethodCase{name, std::move(call), [request, text](int s) { return C::BuildRequest(request, s, text); },
                      C::kShapes[request].code, Mode::kWaits};
  };
  return {
      row("GetNetworkSettings", [](VQManageCenter& c) { return c.GetNetworkSettings(); }, C::kGetNetwork, nullptr),
      {"SetNetworkSettings", [](VQManageCenter& c) { return c.SetNetworkSettings(&settings); },
       [](int s) { return C::BuildSetNetworkRequest(s, &settings); }, 144, Mode::kWaits},
      row("GetDateTime", [](VQManageCenter& c) { return c.GetDateTime(); }, C::kGetDateTime, nullptr),
      {"SetDateTime", [](VQManageCenter& c) { return c.SetDateTime(1700000000); },
       [](int s) { return C::BuildSetDateTimeRequest(s, 1700000000); }, 147, Mode::kWaits},
      row("GetMediaDir", [](VQManageCenter& c) { return c.GetMediaDir(); }, C::kGetMediaDir, nullptr),
      row("SetMediaDir", [](VQManageCenter& c) { return c.SetMediaDir("/media"); }, C::kSetMediaDir, "/media"),
      row("GetDirectory", [](VQManageCenter& c) { return c.GetDirectory("/media/a"); }, C::kGetDirectory,
          "/media/a"),
      row("GetStorageInfo", [](VQManageCenter& c) { return c.GetStorageInfo(); }, C::kGetStorageInfo, nullptr),
      row("FormatStorage", [](VQManageCenter& c) { return c.FormatStorage("sdb"); }, C::kFormatStorage, "sdb"),
      row("RestartServer", [](VQManageCenter& c) { return c.RestartServer(); }, C::kRestartServer, nullptr),
      {"GetMachineName", [](VQManageCenter& c) { return c.GetMachineName(); },
       [](int s) { return C().BuildGetMachineNameRequest(s); }, 154, Mode::kWaits},
      {"GetServerName",
       [](VQManageCenter& c) {
         char* name = nullptr;
         const int result = c.GetServerName(&name, 0);
         std::free(name);
         return result;
       },
       [](int s) { return C().BuildGetMachineNameRequest(s); }, 154, Mode::kWaits},
      row("SetMachineName", [](VQManageCenter& c) { return c.SetMachineName("studio"); }, C::kSetMachineName,
          "studio"),
  };
}

// The family of one task manager, with the codes of its own block.
template <class M>
std::vector<MethodCase> TaskCases(const std::string& word, int first, bool play) {
  static M builder;
  const int shift = play ? 2 : 0;  // the play tasks' pause and play push update and delete up
  const Mode W = Mode::kWaits;
  std::vector<MethodCase> cases = {
      {"Get" + word + "TaskList", [](VQManageCenter& c) { return c.GetTaskList<M>(); },
       [](int s) { return builder.BuildGetTaskListRequest(s); }, first, Mode::kPosted},
      {"Get" + word + "Task", [](VQManageCenter& c) { return c.GetTask<M>(12); },
       [](int s) { return builder.BuildGetTaskRequest(s); }, first + 1, Mode::kPosted},
      {"Add" + word + "Task",
       [](VQManageCenter& c) {
         QWLTask task = Task();
         return c.AddTask<M>(&task);
       },
       [](int s) {
         QWLTask task = Task();
         return builder.BuildAddTaskRequest(&task, s);
       },
       first + 2, W},
      {"Run" + word + "Task",
       [](VQManageCenter& c) {
         const QWLTask task = Task();
         return c.RunTask<M>(&task);
       },
       [](int s) { return builder.BuildRunTaskRequest(12, s); }, first + 3, W},
      {"End" + word + "Task",
       [](VQManageCenter& c) {
         const QWLTask task = Task();
         return c.EndTask<M>(&task);
       },
       [](int s) { return builder.BuildEndTaskRequest(12, s); }, first + 4, W},
      {"Update" + word + "Task",
       [](VQManageCenter& c) {
         QWLTask task = Task();
         return c.UpdateTask<M>(&task);
       },
       [](int s) {
         QWLTask task = Task();
         return builder.BuildUpdateTaskRequest(&task, s);
       },
       first + 5 + shift, W},
      {"Set" + word + "TaskTerminals",
       [](VQManageCenter& c) {
         const QWLTask task = Task();
         return c.SetTaskTerminals<M>(&task);
       },
       [](int s) {
         const QWLTask task = Task();
         return builder.BuildSetTaskTerminalRequest(&task, s);
       },
       first + 5 + shift, W},
      {"Delete" + word + "Task", [](VQManageCenter& c) { return c.DeleteTask<M>(12); },
       [](int s) { return builder.BuildDeleteTaskRequest(12, s); }, first + 6 + shift, W},
  };
  if (play) {
    cases.push_back({"Pause" + word + "Task",
                     [](VQManageCenter& c) {
                       const QWLTask task = Task();
                       return c.PauseTask<M>(&task);
                     },
                     [](int s) { return builder.BuildPauseTaskRequest(12, s); }, first + 5, W});
    cases.push_back({"Play" + word + "Task",
                     [](VQManageCenter& c) {
                       const QWLTask task = Task();
                       return c.PlayTask<M>(&task);
                     },
                     [](int s) { return builder.BuildPlayTaskRequest(12, s); }, first + 6, W});
  }
  return cases;
}

std::vector<MethodCase> UnexportedCases() {
  static VQBroadcast broadcast = Zeroed<VQBroadcast>();
  static VQLevel levels[2] = {Zeroed<VQLevel>(), Zeroed<VQLevel>()};
  static VQCascadeServer server = Zeroed<VQCascadeServer>();
  static VQTerminalGroup tree;
  const Mode W = Mode::kWaits;
  return {
      {"GetBroadcastList", [](VQManageCenter& c) { return c.GetBroadcastList(); },
       VQBroadcastManage::BuildGetListRequest, 88, Mode::kPosted},
      {"GetBroadcastById", [](VQManageCenter& c) { return c.GetBroadcastById(3); },
       [](int s) { return VQBroadcastManage::BuildGetByIdRequest(s, 3); }, 89, W},
      {"UpdateBroadcast", [](VQManageCenter& c) { return c.UpdateBroadcast(&broadcast); },
       [](int s) { return VQBroadcastManage::BuildUpdateRequest(s, &broadcast); }, 90, W},
      {"DeleteBroadcast", [](VQManageCenter& c) { return c.DeleteBroadcast(3); },
       [](int s) { return VQBroadcastManage::BuildDeleteRequest(s, 3); }, 91, W},
      {"GetLevelList", [](VQManageCenter& c) { return c.GetLevelList(); }, VQLevelManage::BuildGetListRequest, 130,
       Mode::kPosted},
      {"SetLevelList", [](VQManageCenter& c) { return c.SetLevelList(levels, 2); },
       [](int s) { return VQLevelManage::BuildSetListRequest(s, levels, 2); }, 133, W},
      {"GetServiceLog", [](VQManageCenter& c) { return c.GetServiceLog(); }, VQLogManage::BuildGetServiceLogRequest,
       120, Mode::kPosted},
      {"CopyMediaFile", [](VQManageCenter& c) { return c.CopyMediaFile("/a.mp3", "/b.mp3"); },
       [](int s) { return VQMediaManage::BuildCopyRequest("/a.mp3", "/b.mp3", s); }, 135, W},
      {"MoveMediaFile", [](VQManageCenter& c) { return c.MoveMediaFile("/a.mp3", "/b.mp3"); },
       [](int s) { return VQMediaManage::BuildMoveRequest("/a.mp3", "/b.mp3", s); }, 135, W},
      {"GetCascadeServer", [](VQManageCenter& c) { return c.GetCascadeServer(); },
       VQCascadeInfoManage::BuildGetCascadeServerRequest, 138, W},
      {"SetCascadeServer", [](VQManageCenter& c) { return c.SetCascadeServer(&server); },
       [](int s) { return VQCascadeInfoManage::BuildSetCascadeServerRequest(s, &server); }, 139, W},
      {"GetUpperServer", [](VQManageCenter& c) { return c.GetUpperServer(); },
       VQCascadeInfoManage::BuildGetUpperServerRequest, 140, W},
      {"SetUpperServer", [](VQManageCenter& c) { return c.SetUpperServer(&server); },
       [](int s) { return VQCascadeInfoManage::BuildSetUpperServerRequest(s, &server); }, 141, W},
      {"BackupServer", [](VQManageCenter& c) { return c.BackupServer("b.tar"); },
       [](int s) { return VQBackupMng::BuildBackupRequest(s, "b.tar"); }, 159, W},
      {"RecoverServer", [](VQManageCenter& c) { return c.RecoverServer("b.tar"); },
       [](int s) { return VQBackupMng::BuildRecoverRequest(s, "b.tar"); }, 160, W},
      {"GetFtpUser", [](VQManageCenter& c) { return c.GetFtpUser(); }, VQFtpInfoMgr::BuildGetFtpUserRequest, 162, W},
      {"GetTerminalGroups", [](VQManageCenter& c) { return c.GetTerminalGroups(); },
       VQTerminalGroupManage::BuildGetGroupsRequest, 63, Mode::kPosted},
      {"SetTerminalGroups", [](VQManageCenter& c) { return c.SetTerminalGroups(&tree); },
       [](int s) { return VQTerminalGroupManage().BuildSetGroupsRequest(s, &tree); }, 64, W},
  };
}

std::vector<MethodCase> AllCases() {
  std::vector<MethodCase> all;
  for (auto part : {RecordCases(), SchemeCases(), ServerConfigCases(),
                    TaskCases<VQPlayTaskManage>("Play", 11, true), TaskCases<VQAmpTaskManage>("Amp", 21, false),
                    TaskCases<VQPowerTaskManage>("Power", 28, false),
                    TaskCases<VQTouchPlayTaskManage>("TouchPlay", 35, false),
                    TaskCases<VQTouchAmpTaskManage>("TouchAmp", 42, false),
                    TaskCases<VQTouchPowerTaskManage>("TouchPower", 49, false),
                    TaskCases<VQQuickTaskManage>("Quick", 56, false), UnexportedCases()}) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

using CentreRequestMethodsThreads = RequestRoadTest;

// A posted request returns before any reply; a waiting one only once its reply came.
// Either way the reply is matched under the method's own code.
TEST_F(CentreRequestMethodsThreads, EachMethodSendsItsTextUnderItsCodeAndMode) {
  for (const MethodCase& method : AllCases()) {
    SCOPED_TRACE(method.name);
    const size_t sentBefore = road_.Requests().size();
    const size_t codesBefore = road_.Codes().size();
    std::future<int> result = std::async(std::launch::async, [&] { return method.call(road_.Centre()); });
    qwlpeer::Message sent;
    ASSERT_TRUE(road_.WaitForRequests(sentBefore + 1, &sent));
    EXPECT_EQ(sent.raw, method.expected(sent.CSeq()));
    if (method.mode == Mode::kPosted) {
      ASSERT_EQ(result.wait_for(5s), std::future_status::ready) << "a posted request waited for its reply";
      EXPECT_EQ(result.get(), kSendOk);
      ASSERT_TRUE(road_.Answer(sent.CSeq()));
    } else {
      EXPECT_EQ(result.wait_for(10ms), std::future_status::timeout) << "returned before its reply";
      ASSERT_TRUE(road_.Answer(sent.CSeq()));
      const int outcome = result.get();
      EXPECT_TRUE(outcome == kSendOk || outcome == kSendErrorReply) << outcome;
    }
    ASSERT_TRUE(road_.WaitForCodes(codesBefore + 1));
    EXPECT_EQ(road_.Codes().back(), method.code);
  }
}

}  // namespace
