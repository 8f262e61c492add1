// The rules every request method shares: refusals before anything is sent, the busy rule
// and its used-up CSeq, the id written back after an add, and the server's name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "center/request_road.h"
#include "managers/mic_manage.h"
#include "managers/task_manage.h"
#include "managers/terminal_group_manage.h"
#include "managers/terminal_manage.h"

namespace {

using centretest::RequestRoadTest;
using qwlpeer::XmlBody;
using namespace std::chrono_literals;

using CentreRequestRulesThreads = RequestRoadTest;

// Nothing was sent and nothing left pending: the next request goes out at once.
void ExpectNothingSentOrPending(centretest::RequestRoad& road, size_t sentBefore) {
  EXPECT_EQ(road.Requests().size(), sentBefore);
  EXPECT_EQ(road.Centre().PendingCount(), 0u);
}

TEST_F(CentreRequestRulesThreads, RefusedArgumentsSendNothing) {
  road_.AnswerAllWith(true);
  VQMicAlarm alarm{};
  alarm.micCount = 2;  // and no ids
  const struct {
    const char* name;
    std::function<int(VQManageCenter&)> call;
  } refusals[] = {
      // Texts bound for a header line.
      {"name with CR LF", [](VQManageCenter& c) { return c.RenameTerminal(1, "01", "a\r\nUser: x"); }},
      {"name with LF", [](VQManageCenter& c) { return c.RenameMic(1, "a\nb"); }},
      {"type with CR", [](VQManageCenter& c) { return c.DeleteTerminal(1, "01\r"); }},
      // Missing records and id arrays.
      {"null terminal", [](VQManageCenter& c) { return c.UpdateTerminal(nullptr); }},
      {"null capture", [](VQManageCenter& c) { return c.UpdateCap(nullptr); }},
      {"null region", [](VQManageCenter& c) { return c.AddRegion(nullptr); }},
      {"null ids, count 3", [](VQManageCenter& c) { return c.SetTaskTerminalVolume(nullptr, 3, "01", 5); }},
      {"null terminal ids", [](VQManageCenter& c) { return c.MicBroadcast(1, nullptr, 2); }},
      {"alarm without its ids", [&](VQManageCenter& c) { return c.SendMicAlarm(&alarm); }},
      {"null task", [](VQManageCenter& c) { return c.RunTask<VQPlayTaskManage>(nullptr); }},
      // Requests a kind has not.
      {"pause of an amplifier task", [](VQManageCenter& c) {
         QWLTask task{};
         return c.PauseTask<VQAmpTaskManage>(&task);
       }},
      {"scheme kind 3", [](VQManageCenter& c) { return c.GetSchemeList(static_cast<VQSchemeType>(3)); }},
      {"scheme kind -1", [](VQManageCenter& c) {
         VQScheme scheme{};
         return c.AddScheme(&scheme, static_cast<VQSchemeType>(-1));
       }},
      {"null server name out", [](VQManageCenter& c) { return c.GetServerName(nullptr, 0); }},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const size_t before = road_.Requests().size();
    EXPECT_EQ(refusal.call(road_.Centre()), -1);
    ExpectNothingSentOrPending(road_, before);
  }
  // Still not busy: a request goes out and is answered.
  EXPECT_EQ(road_.Centre().DeleteMic(1), kSendOk);
}

TEST_F(CentreRequestRulesThreads, BusyIsRefusedAtOnceAndItsCSeqNeverSent) {
  std::future<int> first = std::async(std::launch::async, [&] { return road_.Centre().DeleteUser(1); });
  qwlpeer::Message held;
  ASSERT_TRUE(road_.WaitForRequests(1, &held));
  // Unanswered, the first request keeps the connection busy: the next ones give 2 unsent.
  EXPECT_EQ(road_.Centre().GetTerminalList(), kSendBusy);
  EXPECT_EQ(road_.Centre().DeleteRegion(4), kSendBusy);
  EXPECT_EQ(road_.Requests().size(), 1u);
  ASSERT_TRUE(road_.Answer(held.CSeq()));
  EXPECT_EQ(first.get(), kSendOk);
  // Two numbers were used up by the refused requests.
  road_.AnswerAllWith(true);
  EXPECT_EQ(road_.Centre().DeleteUser(2), kSendOk);
  qwlpeer::Message next;
  ASSERT_TRUE(road_.WaitForRequests(2, &next));
  EXPECT_EQ(next.CSeq(), held.CSeq() + 3);
}

// The terminal groups are asked for even while another request waits for its reply, and
// not waited for; each reply then reaches its own request only.
TEST_F(CentreRequestRulesThreads, TheTerminalGroupsAreAskedForWhileAnotherRequestWaits) {
  std::future<int> first = std::async(std::launch::async, [&] { return road_.Centre().DeleteUser(1); });
  qwlpeer::Message held;
  ASSERT_TRUE(road_.WaitForRequests(1, &held));
  EXPECT_EQ(road_.Centre().GetTerminalGroups(), kSendOk);
  qwlpeer::Message groups;
  if (road_.WaitForRequests(2, &groups)) {
    EXPECT_EQ(groups.raw, VQTerminalGroupManage::BuildGetGroupsRequest(groups.CSeq()));
    const size_t matched = road_.Codes().size();
    EXPECT_TRUE(road_.Answer(groups.CSeq()));
    EXPECT_TRUE(road_.WaitForCodes(matched + 1));
    EXPECT_EQ(road_.Codes().back(), VQTerminalGroupManage::kGetGroupsCode);
    EXPECT_EQ(first.wait_for(10ms), std::future_status::timeout) << "released by the groups' reply";
  } else {
    ADD_FAILURE() << "the groups' request was not sent";
  }
  ASSERT_TRUE(road_.Answer(held.CSeq(), false));
  EXPECT_EQ(first.get(), kSendErrorReply);
}

TEST_F(CentreRequestRulesThreads, AnAddWritesBackTheIdOfItsOwnReplyOnSuccessOnly) {
  VQRegion region{};
  std::strcpy(region.name, "hall");
  region.id = 100;
  road_.AnswerAllWith(false);
  EXPECT_EQ(road_.Centre().AddRegion(&region), kSendErrorReply);
  EXPECT_EQ(region.id, 100);
  road_.AnswerAllWith(true, XmlBody(R"(<Region id="42" name="hall" />)"));
  EXPECT_EQ(road_.Centre().AddRegion(&region), kSendOk);
  EXPECT_EQ(region.id, 42);
  // A reply without a region writes 0, not the id of the add before.
  road_.AnswerAllWith(true);
  EXPECT_EQ(road_.Centre().AddRegion(&region), kSendOk);
  EXPECT_EQ(region.id, 0);

  VQScheme scheme{};
  road_.AnswerAllWith(true, XmlBody(R"(<Scheme Id="17" SchemeName="s" />)"));
  EXPECT_EQ(road_.Centre().AddScheme(&scheme, kScheme), kSendOk);
  EXPECT_EQ(scheme.Id, 17);
}

TEST_F(CentreRequestRulesThreads, OnlyThePlayTasksWriteTheAddedIdBack) {
  road_.AnswerAllWith(true, XmlBody(R"(<Task id="31" name="t" />)"));
  QWLTask play{};
  play.id = 5;
  EXPECT_EQ(road_.Centre().AddTask<VQPlayTaskManage>(&play), kSendOk);
  EXPECT_EQ(play.id, 31);
  road_.AnswerAllWith(true, XmlBody(R"(<AmpTask id="32" name="t" />)"));
  QWLTask amp{};
  amp.id = 5;
  EXPECT_EQ(road_.Centre().AddTask<VQAmpTaskManage>(&amp), kSendOk);
  EXPECT_EQ(amp.id, 0);  // as its builder left it
}

TEST_F(CentreRequestRulesThreads, ServerNameIsCutTo127AndHandedOverOnSuccessOnly) {
  const std::string longName(200, 'n');
  road_.AnswerAllWith(true, XmlBody(R"(<MachineName name=")" + longName + R"(" />)"));
  char* name = nullptr;
  ASSERT_EQ(road_.Centre().GetServerName(&name, 0), kSendOk);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), longName.substr(0, 127));
  std::free(name);

  road_.AnswerAllWith(false);
  char* untouched = reinterpret_cast<char*>(&name);
  char* out = untouched;
  EXPECT_EQ(road_.Centre().GetServerName(&out, 0), kSendErrorReply);
  EXPECT_EQ(out, untouched);
}

TEST_F(CentreRequestRulesThreads, AnAlarmMessageIsReadWithinItsField) {
  road_.AnswerAllWith(true);
  VQMicAlarm alarm{};
  std::memset(alarm.msg, 'm', sizeof alarm.msg);  // no NUL within the field
  ASSERT_EQ(road_.Centre().SendMicAlarm(&alarm), kSendOk);
  qwlpeer::Message sent;
  ASSERT_TRUE(road_.WaitForRequests(1, &sent));
  EXPECT_NE(sent.body.find("msg=\"" + std::string(sizeof alarm.msg - 1, 'm') + "\""), std::string::npos);
}

// Two host threads request at once; each request either goes out whole or is refused as
// busy, and every text the peer received is its builder's text for its own CSeq.
TEST_F(CentreRequestRulesThreads, TwoHostThreadsOfAThousandRequestsEachSendWholeTexts) {
  road_.AnswerAllWith(true);
  constexpr int kEach = 1000;
  std::atomic<int> sent{0};
  auto host = [&](int volume) {
    for (int i = 0; i < kEach; ++i) {
      const int result = road_.Centre().SetTerminalVolume(i, "01", volume);
      ASSERT_TRUE(result == kSendOk || result == kSendBusy) << result;
      if (result == kSendOk) ++sent;
    }
  };
  std::thread a(host, 11);
  std::thread b(host, 22);
  a.join();
  b.join();
  const std::vector<qwlpeer::Message> requests = road_.Requests();
  ASSERT_EQ(requests.size(), static_cast<size_t>(sent.load()));
  // A thread may draw its number and be overtaken before it sends: numbers need not go
  // out in order, but none goes out twice.
  std::set<int> seen;
  for (const qwlpeer::Message& request : requests) {
    const std::string* id = request.Header("Id");
    const std::string* volume = request.Header("Volume");
    ASSERT_TRUE(id && volume) << request.raw;
    EXPECT_EQ(request.raw, VQTerminalManage::BuildSetVolumeRequest(request.CSeq(), "01", std::atoi(id->c_str()),
                                                                    std::atoi(volume->c_str())));
    EXPECT_TRUE(seen.insert(request.CSeq()).second) << "CSeq " << request.CSeq() << " went out twice";
  }
}

}  // namespace
