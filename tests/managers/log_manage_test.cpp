#include "managers/log_manage.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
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

struct Heard {
  static void VQ_CALLBACK Lines(const VQServiceLogDataField* records, int count) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
      const VQServiceLogDataField& r = records[i];
      lines.push_back({r.time, r.task_name, r.task_type, r.event, r.user, r.result});
    }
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
  EXPECT_EQ(fanout_.Reply(120, true, XmlBody("<Other />")), kSendErrorReply);
  EXPECT_EQ(fanout_.Reply(120, false), kSendErrorReply);
  EXPECT_EQ(fanout_.Reply(121, false), kSendErrorReply);  // not the log's
  ASSERT_EQ(Heard::deliveries.size(), 4u);
  for (const auto& lines : Heard::deliveries) EXPECT_TRUE(lines.empty());
}

}  // namespace
