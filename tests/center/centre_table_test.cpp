// The centre's construction and destruction with its manager table, the table's routes,
// and the centre's payload cipher.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "center/manage_center.h"
#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/region_manage.h"
#include "managers/scheme_manage.h"
#include "managers/task_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/terminal_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"
// Microphones, fire inputs and broadcasts.
#include "managers/broadcast_manage.h"
#include "managers/fire_manage.h"
#include "managers/mic_manage.h"
#include "media/client_task_mgr.h"
#include "net/handle_registry.h"
#include "peer/qwl_wire.h"

namespace {

using centretest::InTableOrder;
using centretest::ManagerLog;
using centretest::RecordingManager;
using centretest::RecordingTable;

TEST(ManagerTable, BuiltManagersHoldTheirPositionsAndTheOthersStayEmpty) {
  VQManageCenter centre;
  const VQManagerTable& table = centre.Managers();
  EXPECT_NE(table.Get<VQTerminalManage>(kTerminalManage), nullptr);
  EXPECT_NE(table.Get<VQCaptrueManage>(kCaptrueManage), nullptr);
  EXPECT_NE(table.Get<VQRegionManage>(kRegionManage), nullptr);
  EXPECT_NE(table.Get<VQSwitchPowerManage>(kSwitchPowerManage), nullptr);
  EXPECT_NE(table.Get<VQUserManage>(kUserManage), nullptr);
  EXPECT_NE(table.Get<YVTerminalMapsViewMgr>(kTerminalMapsViewMgr), nullptr);
  EXPECT_NE(table.Get<YVCallStrategyMgr>(kCallStrategyMgr), nullptr);
  std::set<int> built = {kTerminalManage, kCaptrueManage, kRegionManage, kSwitchPowerManage,
                         kUserManage, kTerminalMapsViewMgr, kCallStrategyMgr};
  // Tasks and schemes.
  EXPECT_NE(table.Get<VQPlayTaskManage>(kPlayTaskManage), nullptr);
  EXPECT_NE(table.Get<VQAmpTaskManage>(kAmpTaskManage), nullptr);
  EXPECT_NE(table.Get<VQPowerTaskManage>(kPowerTaskManage), nullptr);
  EXPECT_NE(table.Get<VQTouchPlayTaskManage>(kTouchPlayTaskManage), nullptr);
  EXPECT_NE(table.Get<VQTouchAmpTaskManage>(kTouchAmpTaskManage), nullptr);
  EXPECT_NE(table.Get<VQTouchPowerTaskManage>(kTouchPowerTaskManage), nullptr);
  EXPECT_NE(table.Get<VQQuickTaskManage>(kQuickTaskManage), nullptr);
  EXPECT_NE(table.Get<VQSchemeManage>(kSchemeManage), nullptr);
  built.insert({kPlayTaskManage, kAmpTaskManage, kPowerTaskManage, kTouchPlayTaskManage, kTouchAmpTaskManage,
                kTouchPowerTaskManage, kQuickTaskManage, kSchemeManage});
  // The configuration managers.
  built.insert({kLevelManage, kLogManage, kMediaManage, kCascadeInfoManage, kServerConfigManage, kBackupMng,
                kFtpInfoMgr});
  // Microphones, fire inputs and broadcasts.
  EXPECT_NE(table.Get<VQMicManage>(kMicManage), nullptr);
  EXPECT_NE(table.Get<VQBroadcastManage>(kBroadcastManage), nullptr);
  EXPECT_NE(table.Get<VQFireManage>(kFireManage), nullptr);
  built.insert({kMicManage, kBroadcastManage, kFireManage});
  // The client's media tasks.
  EXPECT_NE(table.Get<VQClientTaskMgr>(kClientTaskMgr), nullptr);
  built.insert(kClientTaskMgr);
  for (int i = 0; i < kManagerCount; ++i) {
    EXPECT_EQ(table.At(i) != nullptr, built.count(i) == 1) << i;
    EXPECT_EQ(DefaultManagerFactories()[i] != nullptr, built.count(i) == 1) << i;
  }
  EXPECT_EQ(table.At(-1), nullptr);
  EXPECT_EQ(table.At(kManagerCount), nullptr);
}

TEST(ManagerTable, ManagersAreMadeAndDeletedInTableOrder) {
  RecordingTable table;
  auto* centre = new VQManageCenter();
  EXPECT_EQ(ManagerLog().Matching(""), InTableOrder("made"));
  ManagerLog().Clear();
  delete centre;
  std::vector<std::string> destroyed;
  for (int i = 0; i < kManagerCount; ++i) destroyed.push_back(std::to_string(i) + " destroyed");
  std::vector<std::string> logged = ManagerLog().Events();
  ASSERT_EQ(logged.size(), destroyed.size());
  for (size_t i = 0; i < logged.size(); ++i) EXPECT_EQ(logged[i].compare(0, destroyed[i].size(), destroyed[i]), 0);
}

// What stands of the watched centre at each step of its destruction.
const void* g_watched = nullptr;
std::vector<std::string> g_teardown;

void WatchTeardown(const VQManageCenter& centre, VQManageCenter::TeardownStep step) {
  if (&centre != g_watched) return;
  const VQManagerTable& table = centre.Managers();
  bool managers = false;
  for (int i = 0; i < kManagerCount; ++i) managers = managers || table.At(i) != nullptr;
  const bool handlers = centre.InitHandler() || centre.LoginHandler() || centre.OnlineHandler();
  g_teardown.push_back(std::to_string(static_cast<int>(step)) + (managers ? " managers" : "") +
                       (handlers ? " handlers" : "") + (centre.Cipher() ? " cipher" : "") +
                       (VQHandleRegistry::GetInstance()->HandleOf(&centre) ? " registered" : ""));
}

TEST(ManagerTable, ManagersGoFirstThenTheHandlersThenTheCipherAndTheRegistryEntryLast) {
  auto* centre = new VQManageCenter();
  g_watched = centre;
  g_teardown.clear();
  VQManageCenter::SetTeardownWatcherForTest(&WatchTeardown);
  delete centre;
  VQManageCenter::SetTeardownWatcherForTest(nullptr);
  EXPECT_EQ(g_teardown,
            (std::vector<std::string>{"0 handlers cipher registered", "1 cipher registered", "2 registered"}));
  EXPECT_EQ(VQHandleRegistry::GetInstance()->HandleOf(static_cast<const VQNetManage*>(g_watched)), nullptr);
}

TEST(ManagerTable, AManagerIsReachedAsItsOwnClassOnly) {
  RecordingTable table;
  VQManageCenter centre;
  EXPECT_NE(centre.Managers().Get<RecordingManager>(kUserManage), nullptr);
  EXPECT_EQ(centre.Managers().Get<VQLoginHandle>(kUserManage), nullptr);
}

TEST(ManagerTable, CentreIsRegisteredUntilItIsDeleted) {
  auto* centre = new VQManageCenter();
  const VQCenterHandle handle = centretest::HandleOf(*centre);
  EXPECT_TRUE(VQNetManage::IsLiveHandle(handle));
  EXPECT_EQ(centre->GetStatus(), kStatusCreated);
  EXPECT_EQ(centre->GetLoginCode(), kLoginNoAnswer);
  EXPECT_EQ(centre->CurrentHandler(), nullptr);
  delete centre;
  EXPECT_FALSE(VQNetManage::IsLiveHandle(handle));
}

// --- Routes ---

using Positions = std::vector<int>;

// The positions of the managers that `forEach` visits, in the order visited.
template <class ForEach>
Positions PositionsVisited(const VQManagerTable& table, ForEach&& forEach) {
  Positions positions;
  forEach([&](VQBaseMgr& manager) {
    for (int i = 0; i < kManagerCount; ++i) {
      if (table.At(i) == &manager) positions.push_back(i);
    }
  });
  return positions;
}

Positions PushTakers(const VQManagerTable& table, int root, const std::string& data = std::string()) {
  return PositionsVisited(table, [&](auto visit) { table.ForEachTakingPush(root, data, visit); });
}

Positions DeletionTakers(const VQManagerTable& table, const std::string& type) {
  return PositionsVisited(table, [&](auto visit) { table.ForEachTakingDeletion(type, visit); });
}

TEST(ManagerRoutes, EveryCodeOfTheDefaultTableHasOneOwner) {
  VQManageCenter centre;
  const VQManagerTable& table = centre.Managers();
  EXPECT_EQ(table.SharedCodes(), std::vector<int>{});
  int owned = 0;
  for (int i = 0; i < kManagerCount; ++i) {
    const VQBaseMgr* manager = table.At(i);
    if (!manager) continue;
    for (int code : manager->OwnedCodes()) {
      EXPECT_EQ(table.OwnerOf(code), manager) << "code " << code;
      ++owned;
    }
  }
  EXPECT_GT(owned, 0);
  // The state handlers' codes and the codes no manager owns reach no manager.
  for (int code : std::vector<int>{kLoginRequestCode, kOnlineRequestCode, VQTerminalManage::kUpdateCode, -1, 100000})
    EXPECT_EQ(table.OwnerOf(code), nullptr) << "code " << code;
}

TEST(ManagerRoutes, TheDefaultTableTakesEachPushAndDeletionByItsManager) {
  VQManageCenter centre;
  const VQManagerTable& table = centre.Managers();
  const std::map<int, Positions> byRoot = {
      {kVQMsgTerminalList, {kTerminalManage}},     {kVQMsgCapList, {kCaptrueManage}},
      {kVQMsgBroadcastRegions, {kRegionManage}},   {kVQMsgRegion, {kRegionManage}},
      {kVQMsgSwitchPowerList, {kSwitchPowerManage}}, {kVQMsgUserList, {kUserManage}},
      {kVQMsgUser, {kUserManage}},                 {kVQMsgMapsItem, {kTerminalMapsViewMgr}},
      {kVQMsgNone, {kCallStrategyMgr}},
      // Tasks and schemes.
      {kVQMsgScheme, {kSchemeManage}}, {kVQMsgAmpScheme, {kSchemeManage}}, {kVQMsgPowerScheme, {kSchemeManage}},
      // The configuration managers.
      {kVQMsgLevelList, {kLevelManage}},           {kVQMsgLevel, {kLevelManage}},
      // Microphones, fire inputs and broadcasts.
      {kVQMsgMicList, {kMicManage}}, {kVQMsgFireList, {kFireManage}}, {kVQMsgBroadcastList, {kBroadcastManage}},
  };
  for (int root = -1; root <= kVQMsgNone + 1; ++root) {
    const auto expected = byRoot.find(root);
    EXPECT_EQ(PushTakers(table, root, "TerminalList"), expected == byRoot.end() ? Positions{} : expected->second)
        << "root " << root;
  }
  const std::map<std::string, Positions> byTag = {
      {"01", {kTerminalManage}}, {"CAP", {kCaptrueManage}},   {"BroadcastRegions", {kRegionManage}},
      {"SW", {kSwitchPowerManage}}, {"User", {kUserManage}},
      // The configuration managers take the deletions without a Type (and tell nothing of
      // them but the level manager).
      {"", {kLevelManage, kLogManage, kMediaManage, kCascadeInfoManage, kServerConfigManage, kBackupMng, kFtpInfoMgr,
            kTerminalMapsViewMgr}},
      {"CallStrategys", {kCallStrategyMgr}}, {"Cap", {}},     {"01 ", {}},
      // Tasks and schemes.
      {"Task", {kPlayTaskManage}}, {"AmpTask", {kAmpTaskManage}}, {"PowerTask", {kPowerTaskManage, kTouchPowerTaskManage}},
      {"TouchSvrPlayTask", {kTouchPlayTaskManage}}, {"TouchSvrAmpTaskList", {kTouchAmpTaskManage}},
      {"QuickTask", {kQuickTaskManage}}, {"SchemeData", {kSchemeManage}}, {"TaskList", {}},
      // Microphones, fire inputs and broadcasts.
      {"MIC", {kMicManage}}, {"Mic", {}}, {"FR", {kFireManage}}, {"BROADCAST", {kBroadcastManage}}, {"Broadcast", {}},
  };
  for (const auto& [tag, positions] : byTag) EXPECT_EQ(DeletionTakers(table, tag), positions) << "tag " << tag;
}

TEST(ManagerRoutes, ACodeClaimedTwiceIsReportedAndStaysWithTheFirst) {
  RecordingTable recorders({}, {{4, {{9, 10}, {}, {}, {}}}, {11, {{10}, {}, {}, {}}}, {12, {{9}, {}, {}, {}}}});
  VQManageCenter centre;
  const VQManagerTable& table = centre.Managers();
  EXPECT_EQ(table.SharedCodes(), (std::vector<int>{10, 9}));
  EXPECT_EQ(table.OwnerOf(9), table.At(4));
  EXPECT_EQ(table.OwnerOf(10), table.At(4));
}

TEST(ManagerRoutes, APushReachesTheTakersOfItsRootAndOfItsDataOnceInTableOrder) {
  RecordingTable recorders({}, {{3, {{}, {kVQMsgMicList}, {"Task"}, "FR"}},
                                {8, {{}, {kVQMsgMicList, kVQMsgTaskList}, {}, "FR"}},
                                {17, {{}, {}, {"Task", "Seek"}, "fr"}}});
  VQManageCenter centre;
  const VQManagerTable& table = centre.Managers();
  EXPECT_EQ(PushTakers(table, kVQMsgMicList), (Positions{3, 8}));
  EXPECT_EQ(PushTakers(table, kVQMsgMicList, "Task"), (Positions{3, 8, 17}));
  EXPECT_EQ(PushTakers(table, kVQMsgTaskList, "Seek"), (Positions{8, 17}));
  EXPECT_EQ(PushTakers(table, kVQMsgNone, "Task"), (Positions{3, 17}));
  EXPECT_EQ(PushTakers(table, kVQMsgNone, "task"), Positions{});
  EXPECT_EQ(PushTakers(table, kVQMsgTerminalList), Positions{});
  EXPECT_EQ(DeletionTakers(table, "FR"), (Positions{3, 8}));
  EXPECT_EQ(DeletionTakers(table, "fr"), Positions{17});
  EXPECT_EQ(DeletionTakers(table, "").size(), static_cast<size_t>(kManagerCount - 3));
}

// --- The payload cipher ---

std::string Encode(VQManageCenter& centre, const std::string& plain) {
  std::string out(plain.size(), '\0');
  EXPECT_TRUE(centre.Encode(plain.data(), &out[0], plain.size()));
  return out;
}

TEST(CentreCipher, WholeBlocksAreEncipheredAndTheTailTravelsPlain) {
  VQManageCenter centre;
  qwlpeer::FrameCodec oracle;
  const std::string thirteen = "LOGIN QWL/1.0";
  const std::string coded = Encode(centre, thirteen);
  EXPECT_EQ(coded, oracle.Encipher(thirteen));
  EXPECT_NE(coded.substr(0, 8), thirteen.substr(0, 8));
  EXPECT_EQ(coded.substr(8), thirteen.substr(8));
  EXPECT_EQ(Encode(centre, "ONLINE "), "ONLINE ");  // 7 bytes: no whole block

  std::string back(coded.size(), '\0');
  ASSERT_TRUE(centre.Decode(coded.data(), &back[0], coded.size()));
  EXPECT_EQ(back, thirteen);
}

TEST(CentreCipher, TwoCentresEncipherAlike) {
  VQManageCenter a;
  VQManageCenter b;
  const std::string text = "GET QWL/1.0\r\nCSeq: 7\r\n\r\n";
  EXPECT_EQ(Encode(a, text), Encode(b, text));
}

TEST(CentreCipher, DecodeOfNothingOrNullFails) {
  VQManageCenter centre;
  char out[8];
  EXPECT_FALSE(centre.Decode("abcdefgh", out, 0));
  EXPECT_FALSE(centre.Decode(nullptr, out, 8));
  EXPECT_FALSE(centre.Decode("abcdefgh", nullptr, 8));
  EXPECT_FALSE(centre.Encode(nullptr, out, 8));
}

}  // namespace
