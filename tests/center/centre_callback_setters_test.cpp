// The centre's callback setters: each reaches its own manager only, and stores by that
// manager's rule (a null argument keeps the callback, or clears it).
#include <gtest/gtest.h>

#include <atomic>

#include "center/request_road.h"
#include "managers/task_manage.h"
#include "managers/task_record.h"

namespace {

using centretest::WaitFor;
using qwlpeer::XmlBody;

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
    g_taskLists = 0;
    g_networks = 0;
    g_mediaDirs = 0;
  }
  // A SET of one task under the family's task Data name; returns once it was dispatched
  // (a request answered after it is the barrier).
  template <class TaskManager>
  void PushTask() {
    const VQTaskRow& row = TaskManager::kRow;
    const std::string element = row.task->element;
    ASSERT_TRUE(road_.Peer().Send(
        0, qwlpeer::BuildPush("SET", {{"Data", row.taskData}}, XmlBody("<" + element + " id=\"4\" />"))));
    ASSERT_EQ(road_.Centre().DeleteUser(1), kSendOk);
  }
};

TEST_F(CentreCallbackSettersThreads, ATaskFamilySetterReachesItsOwnManagerOnly) {
  road_.AnswerAllWith(true);
  road_.Centre().SetTaskCallbacks<VQTouchAmpTaskManage>(nullptr, nullptr, nullptr, nullptr, &TaskSet, nullptr,
                                                        nullptr, nullptr);
  PushTask<VQAmpTaskManage>();
  EXPECT_EQ(g_taskLists, 0);
  PushTask<VQTouchAmpTaskManage>();
  EXPECT_EQ(g_taskLists, 1);
  // Null keeps the task callbacks.
  road_.Centre().SetTaskCallbacks<VQTouchAmpTaskManage>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr);
  PushTask<VQTouchAmpTaskManage>();
  EXPECT_EQ(g_taskLists, 2);
}

TEST_F(CentreCallbackSettersThreads, ServerConfigurationStoresNullWhileTheDirectoryKeeps) {
  road_.AnswerAllWith(true, XmlBody(R"(<Network ip="1.2.3.4" />)"));
  road_.Centre().SetServerConfigCallbacks(&Network, nullptr);
  EXPECT_EQ(road_.Centre().GetNetworkSettings(), kSendOk);
  EXPECT_EQ(g_networks, 1);
  road_.Centre().SetServerConfigCallbacks(nullptr, nullptr);
  EXPECT_EQ(road_.Centre().GetNetworkSettings(), kSendOk);
  EXPECT_EQ(g_networks, 1);

  road_.AnswerAllWith(true, XmlBody(R"(<MediaDir directory="/m" />)"));
  road_.Centre().SetDirectoryCallbacks(&MediaDir, nullptr, nullptr);
  road_.Centre().SetDirectoryCallbacks(nullptr, nullptr, nullptr);
  EXPECT_EQ(road_.Centre().GetMediaDir(), kSendOk);
  EXPECT_EQ(g_mediaDirs, 1);
}

}  // namespace
