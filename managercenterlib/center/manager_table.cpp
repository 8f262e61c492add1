#include "center/manager_table.h"

#include <atomic>

#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/region_manage.h"
// Tasks and schemes.
#include "managers/scheme_manage.h"
#include "managers/task_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/terminal_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"
// The client's media tasks.
#include "center/manage_center.h"
#include "media/client_task_mgr.h"
// Microphones, fire inputs and broadcasts.
#include "managers/broadcast_manage.h"
#include "managers/fire_manage.h"
#include "managers/mic_manage.h"

// The configuration managers.
#include "managers/backup_mng.h"
#include "managers/cascade_info_manage.h"
#include "managers/ftp_info_mgr.h"
#include "managers/level_manage.h"
#include "managers/log_manage.h"
#include "managers/media_manage.h"
#include "managers/server_config_manage.h"

namespace {

// Factories for the two kinds of manager constructor: the default one, and the one that
// is given the centre's server host (the client task manager).
template <class Manager>
std::unique_ptr<VQBaseMgr> Make(VQManageCenter& /*centre*/) {
  return std::make_unique<Manager>();
}
template <class Manager>
std::unique_ptr<VQBaseMgr> MakeWithCentre(VQManageCenter& centre) {
  return std::make_unique<Manager>([&centre] { return centre.GetServerHost(); });
}

// A manager enters the table by replacing its nullptr with &Make<ItsClass> (or
// &MakeWithCentre<ItsClass>), including its header above and checking its position below.
const VQManagerFactories kFactories = {
    /* kTerminalManage        VQTerminalManage        */ &Make<VQTerminalManage>,
    /* kMicManage             VQMicManage             */ &Make<VQMicManage>,
    /* kCaptrueManage         VQCaptrueManage         */ &Make<VQCaptrueManage>,
    /* kBroadcastManage       VQBroadcastManage       */ &Make<VQBroadcastManage>,
    /* kFireManage            VQFireManage            */ &Make<VQFireManage>,
    /* kRegionManage          VQRegionManage          */ &Make<VQRegionManage>,
    /* kSwitchPowerManage     VQSwitchPowerManage     */ &Make<VQSwitchPowerManage>,
    /* kUserManage            VQUserManage            */ &Make<VQUserManage>,
    /* kLevelManage           VQLevelManage           */ &Make<VQLevelManage>,
    /* kPlayTaskManage        VQPlayTaskManage        */ &Make<VQPlayTaskManage>,
    /* kAmpTaskManage         VQAmpTaskManage         */ &Make<VQAmpTaskManage>,
    /* kPowerTaskManage       VQPowerTaskManage       */ &Make<VQPowerTaskManage>,
    /* kTouchPlayTaskManage   VQTouchPlayTaskManage   */ &Make<VQTouchPlayTaskManage>,
    /* kTouchAmpTaskManage    VQTouchAmpTaskManage    */ &Make<VQTouchAmpTaskManage>,
    /* kTouchPowerTaskManage  VQTouchPowerTaskManage  */ &Make<VQTouchPowerTaskManage>,
    /* kQuickTaskManage       VQQuickTaskManage       */ &Make<VQQuickTaskManage>,
    /* kSchemeManage          VQSchemeManage          */ &Make<VQSchemeManage>,
    /* kLogManage             VQLogManage             */ &Make<VQLogManage>,
    /* kMediaManage           VQMediaManage           */ &Make<VQMediaManage>,
    /* kCascadeInfoManage     VQCascadeInfoManage     */ &Make<VQCascadeInfoManage>,
    /* kServerConfigManage    VQServerConfigManage    */ &Make<VQServerConfigManage>,
    /* kBackupMng             VQBackupMng             */ &Make<VQBackupMng>,
    /* kFtpInfoMgr            VQFtpInfoMgr            */ &Make<VQFtpInfoMgr>,
    /* kTerminalMapsViewMgr   YVTerminalMapsViewMgr   */ &Make<YVTerminalMapsViewMgr>,
    /* kClientTaskMgr         VQClientTaskMgr         */ &MakeWithCentre<VQClientTaskMgr>,
    /* kCallStrategyMgr       YVCallStrategyMgr       */ &Make<YVCallStrategyMgr>,
};

// Every placed manager names its own position, so the table cannot drift from the classes.
static_assert(VQTerminalManage::kTableIndex == kTerminalManage, "terminal manager position");
static_assert(VQCaptrueManage::kTableIndex == kCaptrueManage, "capture manager position");
static_assert(VQRegionManage::kTableIndex == kRegionManage, "region manager position");
static_assert(VQSwitchPowerManage::kTableIndex == kSwitchPowerManage, "switch-power manager position");
static_assert(VQUserManage::kTableIndex == kUserManage, "user manager position");
static_assert(YVTerminalMapsViewMgr::kTableIndex == kTerminalMapsViewMgr, "map item manager position");
static_assert(YVCallStrategyMgr::kTableIndex == kCallStrategyMgr, "call strategy manager position");
// Tasks and schemes.
static_assert(VQPlayTaskManage::kTableIndex == kPlayTaskManage, "play task manager position");
static_assert(VQAmpTaskManage::kTableIndex == kAmpTaskManage, "amplifier task manager position");
static_assert(VQPowerTaskManage::kTableIndex == kPowerTaskManage, "power task manager position");
static_assert(VQTouchPlayTaskManage::kTableIndex == kTouchPlayTaskManage, "touch play task manager position");
static_assert(VQTouchAmpTaskManage::kTableIndex == kTouchAmpTaskManage, "touch amplifier task manager position");
static_assert(VQTouchPowerTaskManage::kTableIndex == kTouchPowerTaskManage, "touch power task manager position");
static_assert(VQQuickTaskManage::kTableIndex == kQuickTaskManage, "quick task manager position");
static_assert(VQSchemeManage::kTableIndex == kSchemeManage, "scheme manager position");
// The configuration managers.
static_assert(VQLevelManage::kTableIndex == kLevelManage, "level manager position");
static_assert(VQLogManage::kTableIndex == kLogManage, "service log manager position");
static_assert(VQMediaManage::kTableIndex == kMediaManage, "media manager position");
static_assert(VQCascadeInfoManage::kTableIndex == kCascadeInfoManage, "cascade manager position");
static_assert(VQServerConfigManage::kTableIndex == kServerConfigManage, "server configuration manager position");
static_assert(VQBackupMng::kTableIndex == kBackupMng, "backup manager position");
static_assert(VQFtpInfoMgr::kTableIndex == kFtpInfoMgr, "FTP manager position");
// Microphones, fire inputs and broadcasts.
static_assert(VQMicManage::kTableIndex == kMicManage, "microphone manager position");
static_assert(VQBroadcastManage::kTableIndex == kBroadcastManage, "broadcast manager position");
static_assert(VQFireManage::kTableIndex == kFireManage, "fire manager position");
// The client's media tasks.
static_assert(VQClientTaskMgr::kTableIndex == kClientTaskMgr, "client task manager position");

std::atomic<const VQManagerFactories*> g_testFactories{nullptr};

}  // namespace

const VQManagerFactories& DefaultManagerFactories() { return kFactories; }

void SetManagerFactoriesForTest(const VQManagerFactories* factories) { g_testFactories.store(factories); }

void VQManagerTable::Create(VQManageCenter& centre) {
  const VQManagerFactories* test = g_testFactories.load();
  const VQManagerFactories& factories = test ? *test : kFactories;
  for (int i = 0; i < kManagerCount; ++i) {
    if (factories[i]) entries_[i] = factories[i](centre);
  }
  for (int i = 0; i < kManagerCount; ++i) {
    if (entries_[i]) Route(i, *entries_[i]);
  }
}

void VQManagerTable::Route(int index, const VQBaseMgr& manager) {
  for (int code : manager.OwnedCodes()) {
    if (!ownerByCode_.emplace(code, index).second) sharedCodes_.push_back(code);
  }
  for (int root : manager.PushRoots()) {
    if (root >= 0 && root < kRootCount) byRoot_[root].set(index);
  }
  for (const std::string& name : manager.PushDataNames()) {
    if (!name.empty()) byData_[name].set(index);
  }
  for (const std::string& tag : manager.Tags()) byTag_[tag].set(index);
}

VQManagerTable::Positions VQManagerTable::Find(const std::unordered_map<std::string, Positions>& routes,
                                               const std::string& key) {
  const auto found = routes.find(key);
  return found == routes.end() ? Positions() : found->second;
}

void VQManagerTable::Destroy() {
  ownerByCode_.clear();
  byRoot_.fill(Positions());
  byData_.clear();
  byTag_.clear();
  sharedCodes_.clear();
  for (std::unique_ptr<VQBaseMgr>& manager : entries_) manager.reset();
}

VQBaseMgr* VQManagerTable::OwnerOf(int code) const {
  const auto found = ownerByCode_.find(code);
  return found == ownerByCode_.end() ? nullptr : entries_[found->second].get();
}

VQBaseMgr* VQManagerTable::At(int index) const {
  if (index < 0 || index >= kManagerCount) return nullptr;
  return entries_[index].get();
}
