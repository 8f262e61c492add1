// The centre's callback setters: each reaches its own manager only, and stores by that
// manager's rule (a null argument keeps the callback, or clears it).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "center/checked_entry.h"
#include "center/request_road.h"
#include "managers/task_manage.h"
#include "managers/task_record.h"

namespace {

using centretest::WaitFor;
using qwlpeer::XmlBody;

// Atomic, since a callback may run on the thread that dispatches the peer's messages while the
// test body reads the count.
std::atomic<int> g_taskLists{0};
std::atomic<int> g_networks{0};
std::atomic<int> g_mediaDirs{0};
void VQ_CALLBACK TaskSet(const QWLTask*) { ++g_taskLists; }
void VQ_CALLBACK Network(const VQNetworkSettings*) { ++g_networks; }
void VQ_CALLBACK MediaDir(const char*) { ++g_mediaDirs; }

class CentreCallbackSettersThreads : public centretest::RequestRoadTest {
 protected:
  void SetUp() override {
    RequestRoadTest::SetUp();
    // The counters are globals and would otherwise carry their values into the next test of the
    // process.
    g_taskLists = 0;
    g_networks = 0;
    g_mediaDirs = 0;
  }
  // A SET of one task under the family's task Data name; returns once it was dispatched
  // (a request answered after it is the barrier).
  template <class TaskManager>
  void PushTask() {
    // The family's row supplies both the element and the Data name, so one push text serves each
    // task family and the Data name decides which manager is meant.
    const VQTaskRow& row = TaskManager::kRow;
    const std::string element = row.task->element;
    ASSERT_TRUE(road_.Peer().Send(
        0, qwlpeer::BuildPush("SET", {{"Data", row.taskData}}, XmlBody("<" + element + " id=\"4\" />"))));
    // The peer answers this after it has sent the push, so a finished request means that the push
    // was dispatched. It has to succeed, which is why a test sets the peer to answer with OK
    // before it pushes.
    ASSERT_EQ(road_.Centre().DeleteUser(1), kSendOk);
  }
};

TEST_F(CentreCallbackSettersThreads, ATaskFamilySetterReachesItsOwnManagerOnly) {
  road_.AnswerAllWith(true);
  road_.Centre().SetTaskCallbacks<VQTouchAmpTaskManage>(nullptr, nullptr, nullptr, nullptr, &TaskSet, nullptr,
                                                        nullptr, nullptr);
  // The other family's push has passed its barrier when the count is read, so the 0 means that
  // TaskSet was not called, not that the push was still on its way.
  PushTask<VQAmpTaskManage>();
  EXPECT_EQ(g_taskLists, 0);
  PushTask<VQTouchAmpTaskManage>();
  EXPECT_EQ(g_taskLists, 1);
  // Null keeps the task callbacks.
  road_.Centre().SetTaskCallbacks<VQTouchAmpTaskManage>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr);
  // The step from 1 to 2 shows that the null in the fifth position left TaskSet in place.
  PushTask<VQTouchAmpTaskManage>();
  EXPECT_EQ(g_taskLists, 2);
}

TEST_F(CentreCallbackSettersThreads, ServerConfigurationStoresNullWhileTheDirectoryKeeps) {
  road_.AnswerAllWith(true, XmlBody(R"(<Network ip="1.2.3.4" />)"));
  road_.Centre().SetServerConfigCallbacks(&Network, nullptr);
  EXPECT_EQ(road_.Centre().GetNetworkSettings(), kSendOk);
  EXPECT_EQ(g_networks, 1);
  // Null replaces the stored callback here: the next request still succeeds, but the count stays
  // at 1.
  road_.Centre().SetServerConfigCallbacks(nullptr, nullptr);
  EXPECT_EQ(road_.Centre().GetNetworkSettings(), kSendOk);
  EXPECT_EQ(g_networks, 1);

  road_.AnswerAllWith(true, XmlBody(R"(<MediaDir directory="/m" />)"));
  road_.Centre().SetDirectoryCallbacks(&MediaDir, nullptr, nullptr);
  // No request lies between the two calls, so the one call counted below must come from a callback
  // that survived the nulls.
  road_.Centre().SetDirectoryCallbacks(nullptr, nullptr, nullptr);
  EXPECT_EQ(road_.Centre().GetMediaDir(), kSendOk);
  EXPECT_EQ(g_mediaDirs, 1);
}

// --- Keeps or stores null, for the setters that no code of setCallbackHandle reaches ---

using Centre = VQManageCenter;

std::atomic<int> g_heard{0};
// One body for callbacks of different signatures: the types named at the use, as in Heard<const
// VQLevel*, int>, become the parameters. All instances share g_heard, so the count has to be reset
// between rules.
template <class... Args>
void VQ_CALLBACK Heard(Args...) {
  ++g_heard;
}

// One setter: set(h, heard) stores the counting callback through the setter's entry in
// the position that make(road) makes the centre call; clear(h) calls the entry with null
// in every position.
struct StoreRule {
  std::string name;
  // True when null leaves the stored callback in place, so that a reply after clear is still
  // heard; false when null removes it.
  bool keeps;
  std::function<int(VQCenterHandle)> set;
  std::function<int(VQCenterHandle)> clear;
  std::function<void(centretest::RequestRoad&)> make;
};

// The reply `body` to the request `send` sends; returns once it was dispatched.
std::function<void(centretest::RequestRoad&)> Reply(std::string body, std::function<int(Centre&)> send) {
  // The returned function owns copies of the text and of the request, since it runs after Reply
  // has returned, and twice for each rule.
  return [body = XmlBody(body), send](centretest::RequestRoad& road) {
    road.AnswerAllWith(true, body);
    // Read before sending, because a request such as the level list can return before its reply is
    // dispatched, while for others the code may already be there on return.
    const size_t before = road.Codes().size();
    EXPECT_EQ(send(road.Centre()), kSendOk);
    EXPECT_TRUE(road.WaitForCodes(before + 1));
  };
}

// Each row puts the counting callback in the position that its reply calls and null in any other,
// so that a count can come from that position alone. Each reply holds one record and is expected
// to make one call.
std::vector<StoreRule> StoreRules() {
  return {
      {"broadcasts", true,
       [](VQCenterHandle h) {
         return CheckedEntry<&Centre::SetBroadcastCallbacks>(h, &Heard<const VQBroadcastList*>, nullptr, nullptr,
                                                             nullptr);
       },
       [](VQCenterHandle h) {
         return CheckedEntry<&Centre::SetBroadcastCallbacks>(h, nullptr, nullptr, nullptr, nullptr);
       },
       Reply(R"(<BroadcastList><Broadcast id="3" /></BroadcastList>)", [](Centre& c) { return c.GetBroadcastList(); })},
      {"levels", false,
       [](VQCenterHandle h) {
         return CheckedEntry<&Centre::SetLevelCallbacks>(h, &Heard<const VQLevel*, int>, nullptr, nullptr);
       },
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetLevelCallbacks>(h, nullptr, nullptr, nullptr); },
       Reply(R"(<LevelList><Level id="1" /></LevelList>)", [](Centre& c) { return c.GetLevelList(); })},
      {"service log", false,
       [](VQCenterHandle h) {
         return CheckedEntry<&Centre::SetServiceLogCallback>(h, &Heard<const VQServiceLogDataField*, int>);
       },
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetServiceLogCallback>(h, nullptr); },
       Reply(R"(<ServiceLogList><logline time="1" /></ServiceLogList>)", [](Centre& c) { return c.GetServiceLog(); })},
      {"cascade", false,
       [](VQCenterHandle h) {
         return CheckedEntry<&Centre::SetCascadeCallbacks>(h, &Heard<const VQCascadeServer*>, nullptr);
       },
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetCascadeCallbacks>(h, nullptr, nullptr); },
       Reply(R"(<Server id="1" />)", [](Centre& c) { return c.GetCascadeServer(); })},
      {"FTP", false,
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetFtpUserCallback>(h, &Heard<const VQFtpUser*>); },
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetFtpUserCallback>(h, nullptr); },
       Reply(R"(<FtpUser user="a" />)", [](Centre& c) { return c.GetFtpUser(); })},
      {"terminal groups", true,
       [](VQCenterHandle h) {
         return CheckedEntry<&Centre::SetTerminalGroupCallbacks>(h, &Heard<const VQTerminalGroup*>, nullptr);
       },
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetTerminalGroupCallbacks>(h, nullptr, nullptr); },
       // No reply reaches the centre's group manager: the groups are read from a text and
       // told as the reply to their request would tell them.
       [](centretest::RequestRoad& road) {
         // A failed ASSERT leaves just this lambda; the count that the test checks afterwards then
         // comes out short.
         ASSERT_EQ(road.Centre().ParseTerminalGroups(
                       XmlBody(R"(<TerminalGroups><group name="A" /></TerminalGroups>)").c_str()),
                   0);
         // The manager is called directly instead of through a reply, so there is no code to wait
         // for.
         road.Centre().TerminalGroups().OnMessage(VQTerminalGroupManage::kGetGroupsCode, true);
       }},
      {"storage", false,
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetStorageCallback>(h, &Heard<const VQStorageInfo*, int>); },
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetStorageCallback>(h, nullptr); },
       Reply(R"(<StorageInfo><StorageInfo device="d" size="1" used_size="0" /></StorageInfo>)",
             [](Centre& c) { return c.GetStorageInfo(); })},
      {"machine name", false,
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetMachineNameCallback>(h, &Heard<const char*>); },
       [](VQCenterHandle h) { return CheckedEntry<&Centre::SetMachineNameCallback>(h, nullptr); },
       Reply(R"(<MachineName name="srv" />)", [](Centre& c) { return c.GetMachineName(); })},
  };
}

TEST_F(CentreCallbackSettersThreads, EachSetterKeepsOrClearsItsCallbackForNull) {
  for (const StoreRule& rule : StoreRules()) {
    SCOPED_TRACE(rule.name);
    g_heard = 0;
    ASSERT_EQ(rule.set(road_.Handle()), 0);
    rule.make(road_);
    // Without one proven call, a setter that clears could not be told from one that never stored
    // the callback.
    ASSERT_EQ(g_heard, 1) << "the set callback was not called";
    ASSERT_EQ(rule.clear(road_.Handle()), 0);
    rule.make(road_);
    // A kept callback hears the second reply as well (1, then 2); a cleared one leaves the count
    // at 1.
    EXPECT_EQ(g_heard, rule.keeps ? 2 : 1);
  }
}

}  // namespace
