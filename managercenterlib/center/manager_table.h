// The manage centre's table of 26 managers, one per kind of server record, and the routes
// by which a message finds the managers it is for. The table's order is the order of
// construction, of destruction and of every delivery, so it decides the order in which
// the host's callbacks fire when several managers act on one message.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "managers/msg_check.h"
#include "net/base_mgr.h"

class VQManageCenter;

// The positions of the table.
enum VQManagerIndex : int {
  kTerminalManage = 0,
  kMicManage = 1,
  kCaptrueManage = 2,
  kBroadcastManage = 3,
  kFireManage = 4,
  kRegionManage = 5,
  kSwitchPowerManage = 6,
  kUserManage = 7,
  kLevelManage = 8,
  kPlayTaskManage = 9,
  kAmpTaskManage = 10,
  kPowerTaskManage = 11,
  kTouchPlayTaskManage = 12,
  kTouchAmpTaskManage = 13,
  kTouchPowerTaskManage = 14,
  kQuickTaskManage = 15,
  kSchemeManage = 16,
  kLogManage = 17,
  kMediaManage = 18,
  kCascadeInfoManage = 19,
  kServerConfigManage = 20,
  kBackupMng = 21,
  kFtpInfoMgr = 22,
  kTerminalMapsViewMgr = 23,
  kClientTaskMgr = 24,
  kCallStrategyMgr = 25,
  kManagerCount = 26,
};

// Makes the manager of one position for `centre`.
using VQManagerFactory = std::unique_ptr<VQBaseMgr> (*)(VQManageCenter& centre);
using VQManagerFactories = std::array<VQManagerFactory, kManagerCount>;

// The factory of every position, in table order; null where the position stays empty.
const VQManagerFactories& DefaultManagerFactories();

// Tests only: every centre constructed while `factories` is set takes its managers from
// it instead; null restores the default. The array must outlive its use.
void SetManagerFactoriesForTest(const VQManagerFactories* factories);

class VQManagerTable {
 public:
  VQManagerTable() = default;
  ~VQManagerTable() { Destroy(); }
  VQManagerTable(const VQManagerTable&) = delete;
  VQManagerTable& operator=(const VQManagerTable&) = delete;

  // Makes the managers in table order, each by its factory, and the routes from what
  // each of them takes (VQBaseMgr).
  void Create(VQManageCenter& centre);
  // Deletes the managers in table order; empty positions are skipped.
  void Destroy();

  // The manager at `index`, null for an empty position or an index outside the table.
  VQBaseMgr* At(int index) const;
  // The manager at `index` as its own class; null when the position holds none of it.
  template <class Manager>
  Manager* Get(int index) const {
    return dynamic_cast<Manager*>(At(index));
  }

  // Calls visit(manager) for every manager, in table order, skipping empty positions.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const std::unique_ptr<VQBaseMgr>& manager : entries_) {
      if (manager) visit(*manager);
    }
  }

  // The manager that owns replies to `code`, null when none does.
  VQBaseMgr* OwnerOf(int code) const;
  // Calls visit(manager), in table order, for every manager that takes a push of body root
  // `root` (a VQMsgCheckType) or of Data header `data`.
  template <class Visit>
  void ForEachTakingPush(int root, const std::string& data, Visit&& visit) const {
    Positions takers = root >= 0 && root < kRootCount ? byRoot_[root] : Positions();
    if (!data.empty()) takers |= Find(byData_, data);
    VisitPositions(takers, visit);
  }
  // Calls visit(manager), in table order, for every manager whose tag is `type`.
  template <class Visit>
  void ForEachTakingDeletion(const std::string& type, Visit&& visit) const {
    VisitPositions(Find(byTag_, type), visit);
  }
  // The codes that more than one manager claims, in the order found; each stays with the
  // first of them in table order.
  const std::vector<int>& SharedCodes() const { return sharedCodes_; }

 private:
  using Positions = std::bitset<kManagerCount>;
  static constexpr int kRootCount = kVQMsgNone + 1;

  void Route(int index, const VQBaseMgr& manager);
  static Positions Find(const std::unordered_map<std::string, Positions>& routes, const std::string& key);
  template <class Visit>
  void VisitPositions(const Positions& positions, Visit& visit) const {
    for (int i = 0; i < kManagerCount; ++i) {
      if (positions[i]) visit(*entries_[i]);
    }
  }

  std::array<std::unique_ptr<VQBaseMgr>, kManagerCount> entries_;
  std::unordered_map<int, int> ownerByCode_;
  std::array<Positions, kRootCount> byRoot_{};
  std::unordered_map<std::string, Positions> byData_;
  std::unordered_map<std::string, Positions> byTag_;
  std::vector<int> sharedCodes_;
};
