#include "center/manager_table.h"

#include <atomic>

namespace {

// Factories for the two kinds of manager constructor: the default one, and the one that
// is given the centre (the client task manager).
template <class Manager>
[[maybe_unused]] std::unique_ptr<VQBaseMgr> Make(VQManageCenter& /*centre*/) {
  return std::make_unique<Manager>();
}
template <class Manager>
[[maybe_unused]] std::unique_ptr<VQBaseMgr> MakeWithCentre(VQManageCenter& centre) {
  return std::make_unique<Manager>(&centre);
}

// A manager enters the table by replacing its nullptr with &Make<ItsClass> (or
// &MakeWithCentre<ItsClass>) and including its header above.
const VQManagerFactories kFactories = {
    /* kTerminalManage        VQTerminalManage        */ nullptr,
    /* kMicManage             VQMicManage             */ nullptr,
    /* kCaptrueManage         VQCaptrueManage         */ nullptr,
    /* kBroadcastManage       VQBroadcastManage       */ nullptr,
    /* kFireManage            VQFireManage            */ nullptr,
    /* kRegionManage          VQRegionManage          */ nullptr,
    /* kSwitchPowerManage     VQSwitchPowerManage     */ nullptr,
    /* kUserManage            VQUserManage            */ nullptr,
    /* kLevelManage           VQLevelManage           */ nullptr,
    /* kPlayTaskManage        VQPlayTaskManage        */ nullptr,
    /* kAmpTaskManage         VQAmpTaskManage         */ nullptr,
    /* kPowerTaskManage       VQPowerTaskManage       */ nullptr,
    /* kTouchPlayTaskManage   VQTouchPlayTaskManage   */ nullptr,
    /* kTouchAmpTaskManage    VQTouchAmpTaskManage    */ nullptr,
    /* kTouchPowerTaskManage  VQTouchPowerTaskManage  */ nullptr,
    /* kQuickTaskManage       VQQuickTaskManage       */ nullptr,
    /* kSchemeManage          VQSchemeManage          */ nullptr,
    /* kLogManage             VQLogManage             */ nullptr,
    /* kMediaManage           VQMediaManage           */ nullptr,
    /* kCascadeInfoManage     VQCascadeInfoManage     */ nullptr,
    /* kServerConfigManage    VQServerConfigManage    */ nullptr,
    /* kBackupMng             VQBackupMng             */ nullptr,
    /* kFtpInfoMgr            VQFtpInfoMgr            */ nullptr,
    /* kTerminalMapsViewMgr   YVTerminalMapsViewMgr   */ nullptr,
    /* kClientTaskMgr         VQClientTaskMgr         */ nullptr,  // MakeWithCentre
    /* kCallStrategyMgr       YVCallStrategyMgr       */ nullptr,
};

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
}

void VQManagerTable::Destroy() {
  for (std::unique_ptr<VQBaseMgr>& manager : entries_) manager.reset();
}

VQBaseMgr* VQManagerTable::At(int index) const {
  if (index < 0 || index >= kManagerCount) return nullptr;
  return entries_[index].get();
}
