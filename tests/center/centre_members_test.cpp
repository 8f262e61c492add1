// What a centre holds beside its table: the task-parameter record and the group manager.
#include <gtest/gtest.h>

#include "center/centre_test_util.h"
#include "managers/task_record.h"

namespace {

TEST(CentreMembers, TheTaskParameterRecordKeepsTheTaskDefaults) {
  centretest::UnrunCentre c;
  const QWLTask& task = centretest::CentreOf(c.h)->TaskParameter();
  EXPECT_EQ(task.type, 1);
  EXPECT_EQ(task.dur, -1);
  EXPECT_EQ(task.bdate, -1);
  EXPECT_EQ(task.edate, -1);
  EXPECT_EQ(task.rule, 2);
  EXPECT_EQ(task.ev, 100);
  EXPECT_EQ(task.emv, 100);
  EXPECT_EQ(task.elv, 100);
  EXPECT_EQ(task.exec, nullptr);
  EXPECT_EQ(task.files, nullptr);
  QWLTask fresh;
  tasks::InitTask(fresh);
  EXPECT_EQ(xml::BuildRecordDocument(tasks::kTaskRecord, &task), xml::BuildRecordDocument(tasks::kTaskRecord, &fresh));
}

}  // namespace
