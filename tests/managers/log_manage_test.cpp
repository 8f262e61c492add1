#include "managers/log_manage.h"

#include <gtest/gtest.h>

#include <mutex>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/centre_fanout.h"

namespace {

using qwlpeer::XmlBody;

struct Line {
  int time;
  std::string task_name, task_type, event, user, result;
  bool operator==(const Line& o) const {
    return time == o.time && task_name == o.task_name && task_type == o.task_type && event == o.event &&
           user == o.user && result == o.result;
  }
};

Line ToLine(const VQServiceLogDataField& r) { return {r.time, r.task_name, r.task_type, r.event, r.user, r.result}; }

std::vector<Line> HeldLines(const VQLogManage& manager) {
  std::vector<VQServiceLogDataField> records;
  EXPECT_EQ(manager.GetRecords(&records), 0);
  std::vector<Line> lines;
  for (const VQServiceLogDataField& r : records) lines.push_back(ToLine(r));
  return lines;
}

struct Heard {
  static void VQ_CALLBACK Lines(const VQServiceLogDataField* records, int count) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) lines.push_back(ToLine(records[i]));
    std::lock_guard<std::mutex> hold(mutex);
    deliveries.push_back(std::move(lines));
  }
  static inline std::mutex mutex;
  static inline std::vector<std::vector<Line>> deliveries;
};

TEST(LogManageRequests, ExactText) {
  EXPECT_EQ(VQLogManage::BuildGetServiceLogRequest(5), "GET QWL/1.0\r\nCSeq: 5\r\nData: GetServiceLogData\r\n\r\n");
}

class LogManageThreads : public CentreManagerTest<VQLogManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Heard::deliveries.clear();
    manager_.SetCallback(&Heard::Lines);
  }
};

TEST_F(LogManageThreads, LinesAreReadUpToTheFirstWithoutATime) {
  EXPECT_EQ(fanout_.Reply(120, true,
                          XmlBody(R"(<ServiceLogList><logline time="12abc" task_name="t" task_type="file" event="start" user="admin" result="ok" />)"
                                  R"(<other time="abc" /><logline task_name="no time" /><logline time="3" /></ServiceLogList>)")),
            kSendOk);
  ASSERT_EQ(Heard::deliveries.size(), 1u);
  EXPECT_EQ(Heard::deliveries[0], (std::vector<Line>{{12, "t", "file", "start", "admin", "ok"}, {0, "", "", "", "", ""}}));
  // The next answer is delivered alone.
  EXPECT_EQ(fanout_.Reply(120, true, XmlBody(R"(<ServiceLogList><logline time="9" /></ServiceLogList>)")), kSendOk);
  ASSERT_EQ(Heard::deliveries.size(), 2u);
  EXPECT_EQ(Heard::deliveries[1], (std::vector<Line>{{9, "", "", "", "", ""}}));
}

TEST_F(LogManageThreads, TheWalkStartsAtTheFirstLoglineElement) {
  EXPECT_EQ(fanout_.Reply(120, true,
                          XmlBody(R"(<ServiceLogList><other time="1" /><logline time="2" /><x time="3" />)"
                                  R"(</ServiceLogList>)")),
            kSendOk);
  ASSERT_EQ(Heard::deliveries.size(), 1u);
  EXPECT_EQ(Heard::deliveries[0], (std::vector<Line>{{2, "", "", "", "", ""}, {3, "", "", "", "", ""}}));
}

TEST_F(LogManageThreads, AnswersWithoutLinesDeliverNoneAndErrorsToo) {
  EXPECT_EQ(fanout_.Reply(120, true, XmlBody(R"(<ServiceLogList><other time="1" /></ServiceLogList>)")), kSendOk);
  // The first child of that name is a comment, not an element.
  EXPECT_EQ(fanout_.Reply(120, true, XmlBody(R"(<ServiceLogList><!--logline--><logline time="2" /></ServiceLogList>)")),
            kSendOk);
  EXPECT_EQ(fanout_.Reply(120, true, XmlBody("<Other />")), kSendOk);
  EXPECT_EQ(fanout_.Reply(120, false), kSendErrorReply);
  EXPECT_EQ(fanout_.Reply(121, false), kSendErrorReply);  // not the log's
  ASSERT_EQ(Heard::deliveries.size(), 4u);
  for (const auto& lines : Heard::deliveries) EXPECT_TRUE(lines.empty());
}

}  // namespace

namespace {

TEST(LogManageMaintenance, AReplyTextIsReadFromItsDeclarationAndCopiedOutAppended) {
  VQLogManage manager;
  const std::string body = XmlBody(R"(<ServiceLogList><logline time="7" task_name="a" /><logline time="8" /></ServiceLogList>)");
  EXPECT_EQ(manager.ParseReplyText("QWL/1.0 200 OK\r\nCSeq: 3\r\nContextLength: " + std::to_string(body.size()) +
                                   "\r\n\r\n" + body),
            0);
  std::vector<VQServiceLogDataField> records(1);
  records[0].time = 99;
  EXPECT_EQ(manager.GetRecords(&records), 0);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].time, 99);
  EXPECT_EQ(ToLine(records[1]), (Line{7, "a", "", "", "", ""}));
  EXPECT_EQ(ToLine(records[2]), (Line{8, "", "", "", "", ""}));
  // What was copied out is the caller's own.
  records[1].time = 0;
  EXPECT_EQ(HeldLines(manager).at(0).time, 7);
  EXPECT_EQ(manager.GetRecords(nullptr), -1);
}

TEST(LogManageMaintenance, ATextThatNamesNoLogChangesNothingOneWithoutXmlHoldsNone) {
  VQLogManage manager;
  ASSERT_EQ(manager.ParseReplyText(XmlBody(R"(<ServiceLogList><logline time="1" /></ServiceLogList>)")), 0);
  EXPECT_EQ(manager.ParseReplyText(""), -1);
  EXPECT_EQ(manager.ParseReplyText(XmlBody(R"(<Other><logline time="2" /></Other>)")), -1);
  EXPECT_EQ(HeldLines(manager), (std::vector<Line>{{1, "", "", "", "", ""}}));
  EXPECT_EQ(manager.ParseReplyText("<ServiceLogList><logline time=\"3\" /></ServiceLogList>"), 0);
  EXPECT_TRUE(HeldLines(manager).empty());
}

TEST_F(LogManageThreads, EachAnswerIsHeldUntilTheNextAnErrorReplyKeepsIt) {
  EXPECT_EQ(fanout_.Reply(120, true, XmlBody(R"(<ServiceLogList><logline time="1" /></ServiceLogList>)")), kSendOk);
  EXPECT_EQ(fanout_.Reply(120, false), kSendErrorReply);
  EXPECT_EQ(HeldLines(manager_), (std::vector<Line>{{1, "", "", "", "", ""}}));
  EXPECT_EQ(fanout_.Reply(120, true, XmlBody(R"(<ServiceLogList><logline time="2" /></ServiceLogList>)")), kSendOk);
  EXPECT_EQ(HeldLines(manager_), (std::vector<Line>{{2, "", "", "", "", ""}}));
}

// Answers of one line of time 1 and of many lines of time 2 replace each other while
// another thread copies the held lines: every copy is one whole answer.
TEST(LogManageMaintenance, CopiesTakenWhileAnswersArriveAreWhole) {
  constexpr int kManyLines = 40;
  std::string many;
  for (int i = 0; i < kManyLines; ++i) many += R"(<logline time="2" task_name="task" />)";
  const std::string answers[] = {XmlBody(R"(<ServiceLogList><logline time="1" /></ServiceLogList>)"),
                                 XmlBody("<ServiceLogList>" + many + "</ServiceLogList>")};
  VQLogManage manager;
  manager.ParseReplyText(answers[0]);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    int torn = 0;
    std::vector<VQServiceLogDataField> records;
    while (!done.load()) {
      records.clear();
      manager.GetRecords(&records);
      const size_t expected = records.empty() ? 0 : records[0].time == 1 ? 1 : kManyLines;
      bool whole = records.size() == expected;
      for (const VQServiceLogDataField& r : records) whole = whole && r.time == records[0].time;
      if (!whole) ++torn;
    }
    EXPECT_EQ(torn, 0);
  });
  for (int i = 0; i < 1000; ++i) manager.ParseReplyText(answers[i % 2]);
  done = true;
  reader.join();
}

}  // namespace
