// The callback setters: each hands its pointers, unchanged and in order, to the setter of
// the manager at its table position, which stores them by its own rule; a missing
// manager leaves nothing to set.
#include "center/manage_center.h"
#include "managers/broadcast_manage.h"
#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/cascade_info_manage.h"
#include "managers/fire_manage.h"
#include "managers/ftp_info_mgr.h"
#include "managers/level_manage.h"
#include "managers/log_manage.h"
#include "managers/mic_manage.h"
#include "managers/region_manage.h"
#include "managers/server_config_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/terminal_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"
#include "media/client_task_mgr.h"

namespace {

// set(manager) for the manager of class M at its own position, when there is one.
template <class M, class Set>
void WithManager(const VQManagerTable& table, Set&& set) {
  if (M* manager = table.Get<M>(M::kTableIndex)) set(*manager);
}

}  // namespace

void VQManageCenter::SetTerminalCallbacks(VQTerminalListCallback list, VQDeletedItemCallback deleted,
                                          VQTerminalCallback pushed) {
  WithManager<VQTerminalManage>(managers_, [&](auto& m) { m.SetCallbacks(list, deleted, pushed); });
}

void VQManageCenter::SetMicCallbacks(VQMicListCallback list, VQMicCallback one, VQDeletedItemCallback deleted,
                                     VQMicCallback pushed) {
  WithManager<VQMicManage>(managers_, [&](auto& m) { m.SetCallbacks(list, one, deleted, pushed); });
}

void VQManageCenter::SetCapCallbacks(VQCapListCallback list, VQDeletedItemCallback deleted, VQCapCallback pushed) {
  WithManager<VQCaptrueManage>(managers_, [&](auto& m) { m.SetCallbacks(list, deleted, pushed); });
}

void VQManageCenter::SetFireCallbacks(VQFireListCallback list, VQFireCallback one, VQDeletedItemCallback deleted,
                                      VQFireCallback pushed) {
  WithManager<VQFireManage>(managers_, [&](auto& m) { m.SetCallbacks(list, one, deleted, pushed); });
}

void VQManageCenter::SetRegionCallbacks(VQRegionListCallback list, VQDeletedItemCallback deleted,
                                        VQRegionCallback pushed) {
  WithManager<VQRegionManage>(managers_, [&](auto& m) { m.SetCallbacks(list, deleted, pushed); });
}

void VQManageCenter::SetSwitchPowerCallbacks(VQSwitchPowerListCallback list, VQDeletedItemCallback deleted,
                                             VQSwitchPowerCallback pushed) {
  WithManager<VQSwitchPowerManage>(managers_, [&](auto& m) { m.SetCallbacks(list, deleted, pushed); });
}

void VQManageCenter::SetUserCallbacks(VQUserListCallback list, VQDeletedItemCallback deleted, VQUserCallback one) {
  WithManager<VQUserManage>(managers_, [&](auto& m) { m.SetCallbacks(list, deleted, one); });
}

void VQManageCenter::SetSchemeCallbacks(VQSchemeListCallback list, VQSchemeListCallback second, VQSchemeCallback one,
                                        VQDeletedItemCallback deleted) {
  WithManager<VQSchemeManage>(managers_, [&](auto& m) { m.SetCallbacks(list, second, one, deleted); });
}

void VQManageCenter::SetServerConfigCallbacks(VQNetworkSettingsCallback network, VQDateTimeCallback dateTime) {
  WithManager<VQServerConfigManage>(managers_, [&](auto& m) { m.SetCallbacks(network, dateTime); });
}

void VQManageCenter::SetDirectoryCallbacks(VQServerTextCallback mediaDir, VQServerTextCallback second,
                                           VQFileInfoListCallback directoryList) {
  WithManager<VQServerConfigManage>(managers_,
                                    [&](auto& m) { m.SetDirectoryCallbacks(mediaDir, second, directoryList); });
}

void VQManageCenter::SetStorageCallback(VQStorageInfoListCallback storage) {
  WithManager<VQServerConfigManage>(managers_, [&](auto& m) { m.SetStorageCallback(storage); });
}

void VQManageCenter::SetMachineNameCallback(VQServerTextCallback machineName) {
  WithManager<VQServerConfigManage>(managers_, [&](auto& m) { m.SetMachineNameCallback(machineName); });
}

void VQManageCenter::SetMapsItemCallbacks(YVMapsItemListCallback list, YVMapsItemCallback one,
                                          VQDeletedItemCallback deleted) {
  WithManager<YVTerminalMapsViewMgr>(managers_, [&](auto& m) { m.SetCallbacks(list, one, deleted); });
}

void VQManageCenter::SetCallStrategyCallbacks(YVCallStrategyListCallback list, VQDeletedItemCallback deleted,
                                              YVCallStrategyCallback one) {
  WithManager<YVCallStrategyMgr>(managers_, [&](auto& m) { m.SetCallbacks(list, deleted, one); });
}

void VQManageCenter::SetClientTaskStateCallback(VQClientTaskStateCallback callback) {
  WithManager<VQClientTaskMgr>(managers_, [&](auto& m) { m.SetTaskStateCallback(callback); });
}

void VQManageCenter::SetClientMediaIndexCallback(VQClientMediaIndexCallback callback) {
  WithManager<VQClientTaskMgr>(managers_, [&](auto& m) { m.SetMediaIndexCallback(callback); });
}

void VQManageCenter::SetClientSeekCallback(VQClientSeekCallback callback) {
  WithManager<VQClientTaskMgr>(managers_, [&](auto& m) { m.SetSeekCallback(callback); });
}

void VQManageCenter::SetClientLiveAudioCallback(VQClientLiveAudioCallback callback) {
  WithManager<VQClientTaskMgr>(managers_, [&](auto& m) { m.SetLiveAudioCallback(callback); });
}

void VQManageCenter::SetBroadcastCallbacks(VQBroadcastListCallback list, VQBroadcastCallback one,
                                           VQDeletedItemCallback deleted, VQBroadcastCallback pushed) {
  WithManager<VQBroadcastManage>(managers_, [&](auto& m) { m.SetCallbacks(list, one, deleted, pushed); });
}

void VQManageCenter::SetLevelCallbacks(VQLevelListCallback list, VQDeletedItemCallback deleted,
                                       VQLevelCallback pushed) {
  WithManager<VQLevelManage>(managers_, [&](auto& m) { m.SetCallbacks(list, deleted, pushed); });
}

void VQManageCenter::SetServiceLogCallback(VQServiceLogCallback log) {
  WithManager<VQLogManage>(managers_, [&](auto& m) { m.SetCallback(log); });
}

void VQManageCenter::SetCascadeCallbacks(VQCascadeServerCallback cascade, VQCascadeServerCallback upper) {
  WithManager<VQCascadeInfoManage>(managers_, [&](auto& m) { m.SetCallbacks(cascade, upper); });
}

void VQManageCenter::SetFtpUserCallback(VQFtpUserCallback ftp) {
  WithManager<VQFtpInfoMgr>(managers_, [&](auto& m) { m.SetCallback(ftp); });
}

void VQManageCenter::SetTerminalGroupCallbacks(VQTerminalGroupsCallback groups,
                                               VQTerminalGroupsResultCallback result) {
  terminalGroups_.SetCallbacks(groups, result);
}
