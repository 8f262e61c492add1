// Request methods of the captures (table position 2), regions (5), switch-power devices
// (6), users (7), map items (23) and call strategies (25).
#include "center/manage_center.h"
#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/region_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"

namespace {

using Caps = VQCaptrueManage;
using Regions = VQRegionManage;
using Switches = VQSwitchPowerManage;
using Users = VQUserManage;
using MapsItems = YVTerminalMapsViewMgr;
using Strategies = YVCallStrategyMgr;

}  // namespace

int VQManageCenter::GetCapList() {
  return Request<Caps>(Caps::kTableIndex, Caps::kListCode, WaitMode::kPosted,
                       [](Caps&, int cseq) { return Caps::BuildGetListRequest(cseq); });
}

int VQManageCenter::RenameCap(int id, const char* name) {
  return Request<Caps>(Caps::kTableIndex, Caps::kRenameCode, WaitMode::kWaits,
                       [&](Caps&, int cseq) { return Caps::BuildRenameRequest(cseq, id, name); });
}

int VQManageCenter::DeleteCap(int id) {
  return Request<Caps>(Caps::kTableIndex, Caps::kDeleteCode, WaitMode::kWaits,
                       [&](Caps&, int cseq) { return Caps::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::UpdateCap(const VQCap* cap) {
  if (!cap) return kSendNoRequest;
  return Request<Caps>(Caps::kTableIndex, Caps::kUpdateCode, WaitMode::kWaits,
                       [&](Caps&, int cseq) { return Caps::BuildUpdateRequest(cseq, cap); });
}

int VQManageCenter::GetRegionList() {
  return Request<Regions>(Regions::kTableIndex, Regions::kListCode, WaitMode::kPosted,
                          [](Regions&, int cseq) { return Regions::BuildGetListRequest(cseq); });
}

int VQManageCenter::AddRegion(VQRegion* region) {
  return Request<Regions>(
      Regions::kTableIndex, Regions::kAddCode, WaitMode::kWaits,
      [&](Regions&, int cseq) { return Regions::BuildAddRequest(cseq, region); },
      [&](Regions&, const VQReplyCarried& reply) { region->id = reply.id; });
}

int VQManageCenter::UpdateRegion(const VQRegion* region) {
  return Request<Regions>(Regions::kTableIndex, Regions::kUpdateCode, WaitMode::kWaits,
                          [&](Regions&, int cseq) { return Regions::BuildUpdateRequest(cseq, region); });
}

int VQManageCenter::DeleteRegion(int id) {
  return Request<Regions>(Regions::kTableIndex, Regions::kDeleteCode, WaitMode::kWaits,
                          [&](Regions&, int cseq) { return Regions::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::GetSwitchPowerList() {
  return Request<Switches>(Switches::kTableIndex, Switches::kListCode, WaitMode::kPosted,
                           [](Switches&, int cseq) { return Switches::BuildGetListRequest(cseq); });
}

int VQManageCenter::DeleteSwitchPower(int id) {
  return Request<Switches>(Switches::kTableIndex, Switches::kDeleteCode, WaitMode::kWaits,
                           [&](Switches&, int cseq) { return Switches::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::RenameSwitchPower(int id, const char* name) {
  return Request<Switches>(Switches::kTableIndex, Switches::kRenameCode, WaitMode::kWaits,
                           [&](Switches&, int cseq) { return Switches::BuildRenameRequest(cseq, id, name); });
}

int VQManageCenter::UpdateSwitchPower(const VQSwitchPower* device) {
  return Request<Switches>(Switches::kTableIndex, Switches::kUpdateCode, WaitMode::kWaits,
                           [&](Switches&, int cseq) { return Switches::BuildUpdateRequest(cseq, device); });
}

int VQManageCenter::GetUserList() {
  return Request<Users>(Users::kTableIndex, Users::kListCode, WaitMode::kPosted,
                        [](Users&, int cseq) { return Users::BuildGetListRequest(cseq); });
}

int VQManageCenter::AddUser(VQUser* user) {
  return Request<Users>(
      Users::kTableIndex, Users::kAddCode, WaitMode::kWaits,
      [&](Users&, int cseq) { return Users::BuildAddRequest(cseq, user); },
      [&](Users&, const VQReplyCarried& reply) { user->id = reply.id; });
}

int VQManageCenter::UpdateUser(const VQUser* user) {
  return Request<Users>(Users::kTableIndex, Users::kUpdateCode, WaitMode::kWaits,
                        [&](Users&, int cseq) { return Users::BuildUpdateRequest(cseq, user); });
}

int VQManageCenter::DeleteUser(int id) {
  return Request<Users>(Users::kTableIndex, Users::kDeleteCode, WaitMode::kWaits,
                        [&](Users&, int cseq) { return Users::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::GetMapsItemList() {
  return Request<MapsItems>(MapsItems::kTableIndex, MapsItems::kListCode, WaitMode::kWaits,
                            [](MapsItems&, int cseq) { return MapsItems::BuildGetListRequest(cseq); });
}

int VQManageCenter::UpdateMapsItem(const YVTerminalMapsViewItem* item) {
  return Request<MapsItems>(MapsItems::kTableIndex, MapsItems::kUpdateCode, WaitMode::kWaits,
                            [&](MapsItems&, int cseq) { return MapsItems::BuildUpdateRequest(cseq, item); });
}

int VQManageCenter::DeleteMapsItem(int id) {
  return Request<MapsItems>(MapsItems::kTableIndex, MapsItems::kDeleteCode, WaitMode::kWaits,
                            [&](MapsItems&, int cseq) { return MapsItems::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::AddMapsItem(YVTerminalMapsViewItem* item) {
  return Request<MapsItems>(
      MapsItems::kTableIndex, MapsItems::kAddCode, WaitMode::kWaits,
      [&](MapsItems&, int cseq) { return MapsItems::BuildAddRequest(cseq, item); },
      [&](MapsItems&, const VQReplyCarried& reply) { item->id = static_cast<uint16_t>(reply.id); });
}

int VQManageCenter::GetCallStrategyList() {
  return Request<Strategies>(Strategies::kTableIndex, Strategies::kListCode, WaitMode::kPosted,
                             [](Strategies&, int cseq) { return Strategies::BuildGetListRequest(cseq); });
}

int VQManageCenter::AddCallStrategy(YVCallStrategy* strategy) {
  return Request<Strategies>(
      Strategies::kTableIndex, Strategies::kAddCode, WaitMode::kWaits,
      [&](Strategies&, int cseq) { return Strategies::BuildAddRequest(cseq, strategy); },
      [&](Strategies&, const VQReplyCarried& reply) { strategy->id = reply.id; });
}

int VQManageCenter::UpdateCallStrategy(const YVCallStrategy* strategy) {
  return Request<Strategies>(Strategies::kTableIndex, Strategies::kUpdateCode, WaitMode::kWaits,
                             [&](Strategies&, int cseq) { return Strategies::BuildUpdateRequest(cseq, strategy); });
}

int VQManageCenter::DeleteCallStrategy(int id) {
  return Request<Strategies>(Strategies::kTableIndex, Strategies::kDeleteCode, WaitMode::kWaits,
                             [&](Strategies&, int cseq) { return Strategies::BuildDeleteRequest(cseq, id); });
}
