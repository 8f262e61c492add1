// Every request method and callback setter of the centre, reached through the library's
// own handle-checked entry: a null or dead handle gives -1 and sends nothing; on a live
// centre the entry gives the method's result, and a request method sends its text (its
// manager's builder with the CSeq it drew) under its code, waiting for the reply or
// returning once the text has left.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "center/checked_entry.h"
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
#include "media/client_task_mgr.h"
#include "media/seek_actions.h"

namespace {

using centretest::RequestRoadTest;
using namespace std::chrono_literals;
using Centre = VQManageCenter;

enum class Mode { kPosted, kWaits };

struct MethodCase {
  std::string name;
  std::function<int(VQCenterHandle)> call;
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
      {"GetTerminalList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetTerminalList>(h); },
       T::BuildGetListRequest, 3, P},
      {"SetTerminalVolume", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetTerminalVolume>(h, 5, "01", 30); },
       [](int s) { return T::BuildSetVolumeRequest(s, "01", 5, 30); }, 4, W},
      {"SetTaskTerminalVolume",
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetTaskTerminalVolume>(h, ids, 2, "01", 40); },
       [](int s) { return T::BuildSetTerminalsVolumeRequest(s, "01", ids, 2, 40); }, 4, W},
      {"SetTerminalPower", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetTerminalPower>(h, 5, "01", 1); },
       [](int s) { return T::BuildSetPowerRequest(s, "01", 5, 1); }, 5, W},
      {"RenameTerminal", [](VQCenterHandle h) { return CheckedEntry<&Centre::RenameTerminal>(h, 5, "01", "lobby"); },
       [](int s) { return T::BuildSetName(s, "01", 5, "lobby"); }, 6, W},
      {"DeleteTerminal", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteTerminal>(h, 5, "01"); },
       [](int s) { return T::BuildDeleteByType(s, "01", 5); }, 7, W},
      {"KeepTerminalPower", [](VQCenterHandle h) { return CheckedEntry<&Centre::KeepTerminalPower>(h, 5, "01", 1); },
       [](int s) { return T::BuildKeepPowerRequest(s, "01", 5, 1); }, 8, W},
      {"KeepTerminalVolume", [](VQCenterHandle h) { return CheckedEntry<&Centre::KeepTerminalVolume>(h, 5, "01", 60); },
       [](int s) { return T::BuildKeepVolumeRequest(s, "01", 5, 60); }, 9, W},
      {"UpdateTerminal", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateTerminal>(h, &terminal); },
       [](int s) { return T::BuildUpdateRequest(s, &terminal); }, 10, W},
      {"GetMicList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetMicList>(h); },
       VQMicManage::BuildGetListRequest, 65, P},
      {"GetMicById", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetMicById>(h, 6); },
       [](int s) { return VQMicManage::BuildGetByIdRequest(s, 6); }, 66, W},
      {"RenameMic", [](VQCenterHandle h) { return CheckedEntry<&Centre::RenameMic>(h, 6, "desk"); },
       [](int s) { return VQMicManage::BuildRenameRequest(s, 6, "desk"); }, 67, W},
      {"UpdateMic", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateMic>(h, &mic); },
       [](int s) { return VQMicManage::BuildUpdateRequest(s, &mic); }, 68, W},
      {"SendMicAlarm", [](VQCenterHandle h) { return CheckedEntry<&Centre::SendMicAlarm>(h, &alarm); },
       [](int s) { return VQMicManage::BuildAlarmRequest(s, &alarm); }, 68, W},
      {"DeleteMic", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteMic>(h, 6); },
       [](int s) { return VQMicManage::BuildDeleteRequest(s, 6); }, 69, W},
      {"MicBroadcast", [](VQCenterHandle h) { return CheckedEntry<&Centre::MicBroadcast>(h, 6, ids, 2); },
       [](int s) { return VQMicManage::BuildMicBroadcastRequest(s, 6, ids, 2); }, 70, W},
      {"MicCall", [](VQCenterHandle h) { return CheckedEntry<&Centre::MicCall>(h, 6, 7); },
       [](int s) { return VQMicManage::BuildMicCallRequest(s, 6, 7); }, 71, W},
      {"GetCapList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetCapList>(h); },
       VQCaptrueManage::BuildGetListRequest, 72, P},
      {"RenameCap", [](VQCenterHandle h) { return CheckedEntry<&Centre::RenameCap>(h, 2, "line in"); },
       [](int s) { return VQCaptrueManage::BuildRenameRequest(s, 2, "line in"); }, 73, W},
      {"DeleteCap", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteCap>(h, 2); },
       [](int s) { return VQCaptrueManage::BuildDeleteRequest(s, 2); }, 74, W},
      {"UpdateCap", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateCap>(h, &cap); },
       [](int s) { return VQCaptrueManage::BuildUpdateRequest(s, &cap); }, 75, W},
      {"GetFireList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetFireList>(h); },
       VQFireManage::BuildGetListRequest, 111, P},
      {"GetFireById", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetFireById>(h, 4); },
       [](int s) { return VQFireManage::BuildGetByIdRequest(s, 4); }, 112, W},
      {"DeleteFire", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteFire>(h, 4); },
       [](int s) { return VQFireManage::BuildDeleteRequest(s, 4); }, 113, W},
      {"RenameFire", [](VQCenterHandle h) { return CheckedEntry<&Centre::RenameFire>(h, 4, "stairs"); },
       [](int s) { return VQFireManage::BuildRenameRequest(s, 4, "stairs"); }, 114, W},
      {"UpdateFire", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateFire>(h, &fire); },
       [](int s) { return VQFireManage::BuildUpdateRequest(s, &fire); }, 115, W},
      {"GetRegionList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetRegionList>(h); },
       VQRegionManage::BuildGetListRequest, 126, P},
      {"AddRegion", [](VQCenterHandle h) { return CheckedEntry<&Centre::AddRegion>(h, &region); },
       [](int s) { return VQRegionManage::BuildAddRequest(s, &region); }, 127, W},
      {"UpdateRegion", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateRegion>(h, &region); },
       [](int s) { return VQRegionManage::BuildUpdateRequest(s, &region); }, 128, W},
      {"DeleteRegion", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteRegion>(h, 8); },
       [](int s) { return VQRegionManage::BuildDeleteRequest(s, 8); }, 129, W},
      {"GetSwitchPowerList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetSwitchPowerList>(h); },
       VQSwitchPowerManage::BuildGetListRequest, 116, P},
      {"DeleteSwitchPower", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteSwitchPower>(h, 3); },
       [](int s) { return VQSwitchPowerManage::BuildDeleteRequest(s, 3); }, 117, W},
      {"RenameSwitchPower", [](VQCenterHandle h) { return CheckedEntry<&Centre::RenameSwitchPower>(h, 3, "mains"); },
       [](int s) { return VQSwitchPowerManage::BuildRenameRequest(s, 3, "mains"); }, 118, W},
      {"UpdateSwitchPower", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateSwitchPower>(h, &device); },
       [](int s) { return VQSwitchPowerManage::BuildUpdateRequest(s, &device); }, 119, W},
      {"GetUserList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetUserList>(h); },
       VQUserManage::BuildGetListRequest, 121, P},
      {"AddUser", [](VQCenterHandle h) { return CheckedEntry<&Centre::AddUser>(h, &user); },
       [](int s) { return VQUserManage::BuildAddRequest(s, &user); }, 122, W},
      {"UpdateUser", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateUser>(h, &user); },
       [](int s) { return VQUserManage::BuildUpdateRequest(s, &user); }, 123, W},
      {"DeleteUser", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteUser>(h, 2); },
       [](int s) { return VQUserManage::BuildDeleteRequest(s, 2); }, 124, W},
      {"GetMapsItemList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetMapsItemList>(h); },
       YVTerminalMapsViewMgr::BuildGetListRequest, 163, W},
      {"UpdateMapsItem", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateMapsItem>(h, &item); },
       [](int s) { return YVTerminalMapsViewMgr::BuildUpdateRequest(s, &item); }, 164, W},
      {"DeleteMapsItem", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteMapsItem>(h, 1); },
       [](int s) { return YVTerminalMapsViewMgr::BuildDeleteRequest(s, 1); }, 165, W},
      {"AddMapsItem", [](VQCenterHandle h) { return CheckedEntry<&Centre::AddMapsItem>(h, &item); },
       [](int s) { return YVTerminalMapsViewMgr::BuildAddRequest(s, &item); }, 166, W},
      {"GetCallStrategyList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetCallStrategyList>(h); },
       YVCallStrategyMgr::BuildGetListRequest, 174, P},
      {"AddCallStrategy", [](VQCenterHandle h) { return CheckedEntry<&Centre::AddCallStrategy>(h, &strategy); },
       [](int s) { return YVCallStrategyMgr::BuildAddRequest(s, &strategy); }, 175, W},
      {"UpdateCallStrategy", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateCallStrategy>(h, &strategy); },
       [](int s) { return YVCallStrategyMgr::BuildUpdateRequest(s, &strategy); }, 176, W},
      {"DeleteCallStrategy", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteCallStrategy>(h, 9); },
       [](int s) { return YVCallStrategyMgr::BuildDeleteRequest(s, 9); }, 177, W},
  };
}

// Every operation of every kind, with the code 76 + 4 x kind + operation.
std::vector<MethodCase> SchemeCases() {
  std::vector<MethodCase> cases;
  for (VQSchemeType kind : {kScheme, kAmpScheme, kPowerScheme}) {
    const std::string k = std::to_string(kind);
    const int first = 76 + 4 * kind;
    cases.push_back({"GetSchemeList " + k,
                     [kind](VQCenterHandle h) { return CheckedEntry<&Centre::GetSchemeList>(h, kind); },
                     [kind](int s) { return VQSchemeManage::BuildGetListRequest(s, kind); }, first, Mode::kPosted});
    cases.push_back({"AddScheme " + k,
                     [kind](VQCenterHandle h) {
                       VQScheme scheme = Scheme();
                       return CheckedEntry<&Centre::AddScheme>(h, &scheme, kind);
                     },
                     [kind](int s) {
                       VQScheme scheme = Scheme();
                       return VQSchemeManage::BuildAddRequest(s, &scheme, kind);
                     },
                     first + 1, Mode::kWaits});
    cases.push_back({"UpdateScheme " + k,
                     [kind](VQCenterHandle h) {
                       const VQScheme scheme = Scheme();
                       return CheckedEntry<&Centre::UpdateScheme>(h, &scheme, kind);
                     },
                     [kind](int s) {
                       const VQScheme scheme = Scheme();
                       return VQSchemeManage::BuildUpdateRequest(s, &scheme, kind);
                     },
                     first + 2, Mode::kWaits});
    cases.push_back({"DeleteScheme " + k,
                     [kind](VQCenterHandle h) {
                       const VQScheme scheme = Scheme();
                       return CheckedEntry<&Centre::DeleteScheme>(h, &scheme, kind);
                     },
                     [kind](int s) {
                       const VQScheme scheme = Scheme();
                       return VQSchemeManage().BuildDeleteRequest(s, &scheme, kind);
                     },
                     first + 3, Mode::kWaits});
    cases.push_back({"ToggleSchemeStatus " + k,
                     [kind](VQCenterHandle h) {
                       VQScheme scheme = Scheme();
                       return CheckedEntry<&Centre::ToggleSchemeStatus>(h, &scheme, kind);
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
  auto row = [](const char* name, std::function<int(VQCenterHandle)> call, C::Request request, const char* text) {
    return MethodCase{name, std::move(call), [request, text](int s) { return C::BuildRequest(request, s, text); },
                      C::kShapes[request].code, Mode::kWaits};
  };
  return {
      row(
          "GetNetworkSettings", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetNetworkSettings>(h); },
          C::kGetNetwork, nullptr),
      {"SetNetworkSettings", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetNetworkSettings>(h, &settings); },
       [](int s) { return C::BuildSetNetworkRequest(s, &settings); }, 144, Mode::kWaits},
      row(
          "GetDateTime", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetDateTime>(h); }, C::kGetDateTime,
          nullptr),
      {"SetDateTime", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetDateTime>(h, 1700000000); },
       [](int s) { return C::BuildSetDateTimeRequest(s, 1700000000); }, 147, Mode::kWaits},
      row(
          "GetMediaDir", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetMediaDir>(h); }, C::kGetMediaDir,
          nullptr),
      row(
          "SetMediaDir", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetMediaDir>(h, "/media"); },
          C::kSetMediaDir, "/media"),
      row(
          "GetDirectory", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetDirectory>(h, "/media/a"); },
          C::kGetDirectory, "/media/a"),
      row(
          "GetStorageInfo", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetStorageInfo>(h); },
          C::kGetStorageInfo, nullptr),
      row(
          "FormatStorage", [](VQCenterHandle h) { return CheckedEntry<&Centre::FormatStorage>(h, "sdb"); },
          C::kFormatStorage, "sdb"),
      row(
          "RestartServer", [](VQCenterHandle h) { return CheckedEntry<&Centre::RestartServer>(h); }, C::kRestartServer,
          nullptr),
      {"GetMachineName", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetMachineName>(h); },
       [](int s) { return C().BuildGetMachineNameRequest(s); }, 154, Mode::kWaits},
      {"GetServerName",
       [](VQCenterHandle h) {
         char* name = nullptr;
         const int result = CheckedEntry<&Centre::GetServerName>(h, &name, 0);
         std::free(name);
         return result;
       },
       [](int s) { return C().BuildGetMachineNameRequest(s); }, 154, Mode::kWaits},
      row(
          "SetMachineName", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetMachineName>(h, "studio"); },
          C::kSetMachineName, "studio"),
  };
}

// The family of one task manager, with the codes of its own block.
template <class M>
std::vector<MethodCase> TaskCases(const std::string& word, int first, bool play) {
  static M builder;
  const int shift = play ? 2 : 0;  // the play tasks' pause and play push update and delete up
  const Mode W = Mode::kWaits;
  std::vector<MethodCase> cases = {
      {"Get" + word + "TaskList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetTaskList<M>>(h); },
       [](int s) { return builder.BuildGetTaskListRequest(s); }, first, Mode::kPosted},
      {"Get" + word + "Task", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetTask<M>>(h, 12); },
       [](int s) { return builder.BuildGetTaskRequest(s); }, first + 1, Mode::kPosted},
      {"Add" + word + "Task",
       [](VQCenterHandle h) {
         QWLTask task = Task();
         return CheckedEntry<&Centre::AddTask<M>>(h, &task);
       },
       [](int s) {
         QWLTask task = Task();
         return builder.BuildAddTaskRequest(&task, s);
       },
       first + 2, W},
      {"Run" + word + "Task",
       [](VQCenterHandle h) {
         const QWLTask task = Task();
         return CheckedEntry<&Centre::RunTask<M>>(h, &task);
       },
       [](int s) { return builder.BuildRunTaskRequest(12, s); }, first + 3, W},
      {"End" + word + "Task",
       [](VQCenterHandle h) {
         const QWLTask task = Task();
         return CheckedEntry<&Centre::EndTask<M>>(h, &task);
       },
       [](int s) { return builder.BuildEndTaskRequest(12, s); }, first + 4, W},
      {"Update" + word + "Task",
       [](VQCenterHandle h) {
         QWLTask task = Task();
         return CheckedEntry<&Centre::UpdateTask<M>>(h, &task);
       },
       [](int s) {
         QWLTask task = Task();
         return builder.BuildUpdateTaskRequest(&task, s);
       },
       first + 5 + shift, W},
      {"Set" + word + "TaskTerminals",
       [](VQCenterHandle h) {
         const QWLTask task = Task();
         return CheckedEntry<&Centre::SetTaskTerminals<M>>(h, &task);
       },
       [](int s) {
         const QWLTask task = Task();
         return builder.BuildSetTaskTerminalRequest(&task, s);
       },
       first + 5 + shift, W},
      {"Delete" + word + "Task", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteTask<M>>(h, 12); },
       [](int s) { return builder.BuildDeleteTaskRequest(12, s); }, first + 6 + shift, W},
  };
  if (play) {
    cases.push_back({"Pause" + word + "Task",
                     [](VQCenterHandle h) {
                       const QWLTask task = Task();
                       return CheckedEntry<&Centre::PauseTask<M>>(h, &task);
                     },
                     [](int s) { return builder.BuildPauseTaskRequest(12, s); }, first + 5, W});
    cases.push_back({"Play" + word + "Task",
                     [](VQCenterHandle h) {
                       const QWLTask task = Task();
                       return CheckedEntry<&Centre::PlayTask<M>>(h, &task);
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
      {"GetBroadcastList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetBroadcastList>(h); },
       VQBroadcastManage::BuildGetListRequest, 88, Mode::kPosted},
      {"GetBroadcastById", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetBroadcastById>(h, 3); },
       [](int s) { return VQBroadcastManage::BuildGetByIdRequest(s, 3); }, 89, W},
      {"UpdateBroadcast", [](VQCenterHandle h) { return CheckedEntry<&Centre::UpdateBroadcast>(h, &broadcast); },
       [](int s) { return VQBroadcastManage::BuildUpdateRequest(s, &broadcast); }, 90, W},
      {"DeleteBroadcast", [](VQCenterHandle h) { return CheckedEntry<&Centre::DeleteBroadcast>(h, 3); },
       [](int s) { return VQBroadcastManage::BuildDeleteRequest(s, 3); }, 91, W},
      {"GetLevelList", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetLevelList>(h); },
       VQLevelManage::BuildGetListRequest, 130, Mode::kPosted},
      {"SetLevelList", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetLevelList>(h, levels, 2); },
       [](int s) { return VQLevelManage::BuildSetListRequest(s, levels, 2); }, 133, W},
      {"GetServiceLog", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetServiceLog>(h); },
       VQLogManage::BuildGetServiceLogRequest, 120, Mode::kPosted},
      {"CopyMediaFile", [](VQCenterHandle h) { return CheckedEntry<&Centre::CopyMediaFile>(h, "/a.mp3", "/b.mp3"); },
       [](int s) { return VQMediaManage::BuildCopyRequest("/a.mp3", "/b.mp3", s); }, 135, W},
      {"MoveMediaFile", [](VQCenterHandle h) { return CheckedEntry<&Centre::MoveMediaFile>(h, "/a.mp3", "/b.mp3"); },
       [](int s) { return VQMediaManage::BuildMoveRequest("/a.mp3", "/b.mp3", s); }, 135, W},
      {"GetCascadeServer", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetCascadeServer>(h); },
       VQCascadeInfoManage::BuildGetCascadeServerRequest, 138, W},
      {"SetCascadeServer", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetCascadeServer>(h, &server); },
       [](int s) { return VQCascadeInfoManage::BuildSetCascadeServerRequest(s, &server); }, 139, W},
      {"GetUpperServer", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetUpperServer>(h); },
       VQCascadeInfoManage::BuildGetUpperServerRequest, 140, W},
      {"SetUpperServer", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetUpperServer>(h, &server); },
       [](int s) { return VQCascadeInfoManage::BuildSetUpperServerRequest(s, &server); }, 141, W},
      {"BackupServer", [](VQCenterHandle h) { return CheckedEntry<&Centre::BackupServer>(h, "b.tar"); },
       [](int s) { return VQBackupMng::BuildBackupRequest(s, "b.tar"); }, 159, W},
      {"RecoverServer", [](VQCenterHandle h) { return CheckedEntry<&Centre::RecoverServer>(h, "b.tar"); },
       [](int s) { return VQBackupMng::BuildRecoverRequest(s, "b.tar"); }, 160, W},
      {"GetFtpUser", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetFtpUser>(h); },
       VQFtpInfoMgr::BuildGetFtpUserRequest, 162, W},
      {"GetTerminalGroups", [](VQCenterHandle h) { return CheckedEntry<&Centre::GetTerminalGroups>(h); },
       VQTerminalGroupManage::BuildGetGroupsRequest, 63, Mode::kPosted},
      {"SetTerminalGroups", [](VQCenterHandle h) { return CheckedEntry<&Centre::SetTerminalGroups>(h, &tree); },
       [](int s) { return VQTerminalGroupManage().BuildSetGroupsRequest(s, &tree); }, 64, W},
  };
}

// The client task's update and end and the call for help, built by the live centre's
// client task manager.
std::vector<MethodCase> ClientTaskCases(VQClientTaskMgr& tasks) {
  const Mode W = Mode::kWaits;
  return {
      {"UpdateClientTask",
       [](VQCenterHandle h) {
         QWLTask task = Task();
         return CheckedEntry<&Centre::UpdateClientTask>(h, &task);
       },
       [&tasks](int s) {
         QWLTask task = Task();
         return tasks.BuildUpdateTaskRequest(&task, s);
       },
       168, W},
      {"EndClientTask",
       [](VQCenterHandle h) {
         const QWLTask task = Task();
         return CheckedEntry<&Centre::EndClientTask>(h, &task);
       },
       [&tasks](int s) { return tasks.BuildEndTaskRequest(12, s); }, 169, W},
      {"Call", [](VQCenterHandle h) { return CheckedEntry<&Centre::Call>(h, 7); },
       [](int s) { return BuildSeekRequest(s, "Help", 7); }, 172, W},
  };
}

std::vector<MethodCase> AllCases(VQManageCenter& centre) {
  std::vector<MethodCase> all;
  for (auto part :
       {RecordCases(), SchemeCases(), ServerConfigCases(), TaskCases<VQPlayTaskManage>("Play", 11, true),
        TaskCases<VQAmpTaskManage>("Amp", 21, false), TaskCases<VQPowerTaskManage>("Power", 28, false),
        TaskCases<VQTouchPlayTaskManage>("TouchPlay", 35, false),
        TaskCases<VQTouchAmpTaskManage>("TouchAmp", 42, false),
        TaskCases<VQTouchPowerTaskManage>("TouchPower", 49, false), TaskCases<VQQuickTaskManage>("Quick", 56, false),
        UnexportedCases(), ClientTaskCases(*centre.Managers().Get<VQClientTaskMgr>(VQClientTaskMgr::kTableIndex))}) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// An entry that sends nothing on the live centre, with what it gives there.
struct QuietCase {
  std::string name;
  std::function<int(VQCenterHandle)> call;
  int live;
};

// A callback setter's entry, called with every callback null; it gives 0.
template <auto Setter>
QuietCase NullSetter(std::string name) {
  return {std::move(name),
          [](VQCenterHandle h) {
            return std::apply([h](auto... none) { return CheckedEntry<Setter>(h, none...); },
                              typename VQCheckedEntry<Setter>::Arguments{});
          },
          0};
}

template <class TaskManager>
QuietCase TaskSetter(const std::string& word) {
  return NullSetter<&Centre::SetTaskCallbacks<TaskManager>>("Set" + word + "TaskCallbacks");
}

// The pause and the play of a family that has neither: -1.
template <class TaskManager>
std::vector<QuietCase> NoPauseOrPlay(const std::string& word) {
  return {{"Pause" + word + "Task",
           [](VQCenterHandle h) {
             const QWLTask task = Task();
             return CheckedEntry<&Centre::PauseTask<TaskManager>>(h, &task);
           },
           -1},
          {"Play" + word + "Task",
           [](VQCenterHandle h) {
             const QWLTask task = Task();
             return CheckedEntry<&Centre::PlayTask<TaskManager>>(h, &task);
           },
           -1}};
}

// The callback setters (0), the client task's controls of a file stream that does not
// run (-1), its media for an upload that is not open (0, nothing sent), the help
// requests for an id it does not know (-1), the groups read from a text, the methods
// that do nothing, the status query, the server address, and the pause and play of the
// families other than the play tasks (-1).
std::vector<QuietCase> QuietCases(const qwlpeer::TestPeer& peer) {
  static const char data[] = "abc";
  static const std::string groups =
      qwlpeer::XmlBody(R"(<TerminalGroups><group name="A"><t id="1" /></group></TerminalGroups>)");
  static std::string host;
  static int port;
  host = peer.Host();
  port = peer.Port();
  std::vector<QuietCase> cases = {
      NullSetter<&Centre::SetTerminalCallbacks>("SetTerminalCallbacks"),
      NullSetter<&Centre::SetMicCallbacks>("SetMicCallbacks"),
      NullSetter<&Centre::SetCapCallbacks>("SetCapCallbacks"),
      NullSetter<&Centre::SetFireCallbacks>("SetFireCallbacks"),
      NullSetter<&Centre::SetRegionCallbacks>("SetRegionCallbacks"),
      NullSetter<&Centre::SetSwitchPowerCallbacks>("SetSwitchPowerCallbacks"),
      NullSetter<&Centre::SetUserCallbacks>("SetUserCallbacks"),
      TaskSetter<VQPlayTaskManage>("Play"),
      TaskSetter<VQAmpTaskManage>("Amp"),
      TaskSetter<VQPowerTaskManage>("Power"),
      TaskSetter<VQTouchPlayTaskManage>("TouchPlay"),
      TaskSetter<VQTouchAmpTaskManage>("TouchAmp"),
      TaskSetter<VQTouchPowerTaskManage>("TouchPower"),
      TaskSetter<VQQuickTaskManage>("Quick"),
      NullSetter<&Centre::SetSchemeCallbacks>("SetSchemeCallbacks"),
      NullSetter<&Centre::SetServerConfigCallbacks>("SetServerConfigCallbacks"),
      NullSetter<&Centre::SetDirectoryCallbacks>("SetDirectoryCallbacks"),
      NullSetter<&Centre::SetStorageCallback>("SetStorageCallback"),
      NullSetter<&Centre::SetMachineNameCallback>("SetMachineNameCallback"),
      NullSetter<&Centre::SetMapsItemCallbacks>("SetMapsItemCallbacks"),
      NullSetter<&Centre::SetCallStrategyCallbacks>("SetCallStrategyCallbacks"),
      NullSetter<&Centre::SetClientTaskStateCallback>("SetClientTaskStateCallback"),
      NullSetter<&Centre::SetClientMediaIndexCallback>("SetClientMediaIndexCallback"),
      NullSetter<&Centre::SetClientSeekCallback>("SetClientSeekCallback"),
      NullSetter<&Centre::SetClientLiveAudioCallback>("SetClientLiveAudioCallback"),
      NullSetter<&Centre::SetRunEndedCallback>("SetRunEndedCallback"),
      NullSetter<&Centre::SetBroadcastCallbacks>("SetBroadcastCallbacks"),
      NullSetter<&Centre::SetLevelCallbacks>("SetLevelCallbacks"),
      NullSetter<&Centre::SetServiceLogCallback>("SetServiceLogCallback"),
      NullSetter<&Centre::SetCascadeCallbacks>("SetCascadeCallbacks"),
      NullSetter<&Centre::SetFtpUserCallback>("SetFtpUserCallback"),
      NullSetter<&Centre::SetTerminalGroupCallbacks>("SetTerminalGroupCallbacks"),
      {"PlayClientMedia", CheckedEntry<&Centre::PlayClientMedia>, -1},
      {"SuspendClientMedia", CheckedEntry<&Centre::SuspendClientMedia>, -1},
      {"PlayClientMediaNext", CheckedEntry<&Centre::PlayClientMediaNext>, -1},
      {"PlayClientMediaPrev", CheckedEntry<&Centre::PlayClientMediaPrev>, -1},
      {"PlayClientMediaFileID", [](VQCenterHandle h) { return CheckedEntry<&Centre::PlayClientMediaFileID>(h, 1); },
       -1},
      {"PlayClientMediaFile",
       [](VQCenterHandle h) { return CheckedEntry<&Centre::PlayClientMediaFile>(h, "/tmp/a.mp3"); }, -1},
      {"SendClientCaptureData",
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SendClientCaptureData>(h, data, 3); }, 0},
      {"SendClientBroadcastData",
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SendClientBroadcastData>(h, data, 3); }, 0},
      {"SeekOk", [](VQCenterHandle h) { return CheckedEntry<&Centre::SeekOk>(h, 7); }, -1},
      {"SeekCancel", [](VQCenterHandle h) { return CheckedEntry<&Centre::SeekCancel>(h, 7); }, -1},
      {"ParseTerminalGroups",
       [](VQCenterHandle h) { return CheckedEntry<&Centre::ParseTerminalGroups>(h, groups.c_str()); }, 0},
      {"DiscardText", [](VQCenterHandle h) { return CheckedEntry<&Centre::DiscardText>(h, "text"); }, 0},
      {"DiscardId", [](VQCenterHandle h) { return CheckedEntry<&Centre::DiscardId>(h, 3); }, 0},
      {"DiscardPlayTaskCall", CheckedEntry<&Centre::DiscardPlayTaskCall>, 0},
      {"GetStatus", CheckedEntry<&Centre::GetStatus>, kStatusOnline},
      {"SetServerAddress",
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetServerAddress>(h, host.c_str(), port); }, 0},
  };
  for (auto family : {NoPauseOrPlay<VQAmpTaskManage>("Amp"), NoPauseOrPlay<VQPowerTaskManage>("Power"),
                      NoPauseOrPlay<VQTouchPlayTaskManage>("TouchPlay"), NoPauseOrPlay<VQTouchAmpTaskManage>("TouchAmp"),
                      NoPauseOrPlay<VQTouchPowerTaskManage>("TouchPower"), NoPauseOrPlay<VQQuickTaskManage>("Quick")}) {
    cases.insert(cases.end(), family.begin(), family.end());
  }
  return cases;
}

using CentreRequestMethodsThreads = RequestRoadTest;

// A handle of a centre that ran and is gone: its connect failed, it stopped by itself and
// was deleted.
VQCenterHandle GoneCentre() {
  VQCenterHandle gone = initNetSystem();
  if (!gone) return nullptr;
  setServerIpAndPort(gone, "127.0.0.1", centretest::ClosedPort());
  if (runSystem(gone) != 0 || !centretest::WaitUntilGone(gone)) return nullptr;
  return gone;
}

TEST_F(CentreRequestMethodsThreads, EveryEntryAnswersANullOrGoneHandleWithMinusOneAndSendsNothing) {
  const VQCenterHandle gone = GoneCentre();
  ASSERT_NE(gone, nullptr);
  ASSERT_NE(gone, road_.Handle());
  std::vector<std::pair<std::string, std::function<int(VQCenterHandle)>>> entries;
  for (const MethodCase& method : AllCases(road_.Centre())) entries.emplace_back(method.name, method.call);
  for (const QuietCase& quiet : QuietCases(road_.Peer())) entries.emplace_back(quiet.name, quiet.call);
  for (const auto& [name, call] : entries) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(nullptr), -1);
    EXPECT_EQ(call(gone), -1);
  }
  // A request that is sent now is the first the peer sees.
  road_.AnswerAllWith(true);
  ASSERT_EQ(road_.Centre().DeleteUser(1), kSendOk);
  ASSERT_EQ(road_.Requests().size(), 1u);
  EXPECT_EQ(road_.Requests()[0].raw, VQUserManage::BuildDeleteRequest(road_.Requests()[0].CSeq(), 1));
}

TEST_F(CentreRequestMethodsThreads, EachQuietEntryGivesItsMethodsResultAndSendsNothing) {
  for (const QuietCase& quiet : QuietCases(road_.Peer())) {
    SCOPED_TRACE(quiet.name);
    EXPECT_EQ(quiet.call(road_.Handle()), quiet.live);
  }
  road_.AnswerAllWith(true);
  ASSERT_EQ(road_.Centre().DeleteUser(1), kSendOk);
  EXPECT_EQ(road_.Requests().size(), 1u);
}

// A posted request returns before any reply; a waiting one only once its reply came.
// Either way the reply is matched under the method's own code.
TEST_F(CentreRequestMethodsThreads, EachEntrySendsItsMethodsTextUnderItsCodeAndMode) {
  for (const MethodCase& method : AllCases(road_.Centre())) {
    SCOPED_TRACE(method.name);
    const size_t sentBefore = road_.Requests().size();
    const size_t codesBefore = road_.Codes().size();
    std::future<int> result = std::async(std::launch::async, [&] { return method.call(road_.Handle()); });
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
