// The task managers' cache of tasks: its copies for the list notifications, the update of
// cached tasks from a body, its clearing, and the comparison with the working task.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "managers/task_manage.h"
#include "managers/task_test_copy.h"
#include "peer/qwl_wire.h"
#include "xml/xml_util.h"

namespace {

using qwlpeer::XmlBody;

TiXmlDocument Document(const std::string& elements) {
  TiXmlDocument doc;
  xml::Parse(doc, XmlBody(elements));
  return doc;
}

// A play task manager whose cache the test fills with the task of a task element.
class CachingPlayTasks : public VQPlayTaskManage {
 public:
  void Cache(const std::string& element) { CacheTask(ParseTask(Document(element))->Get()); }
};

// Tasks that the library owns, each read from one task element.
std::vector<QWLTask> OwnedTasks(std::initializer_list<const char*> elements) {
  CachingPlayTasks reader;
  std::vector<QWLTask> owned;
  for (const char* element : elements) {
    owned.push_back(NewTask());
    tasks::CopyTask(&owned.back(), &reader.ParseTask(Document(element))->Get());
  }
  return owned;
}

const char kBell[] =
    R"(<Task id="1" name="bell" context="ctx"><exec><e i="3" n="x" /></exec><files><f n="m/bell.mp3" /></files>)"
    R"(<terminals vol="40"><t i="7" vol="20" /><t i="8" /></terminals></Task>)";

struct ListCall {
  bool nullArray;
  std::vector<TaskCopy> tasks;
};
std::vector<ListCall> g_lists;
std::vector<ListCall> g_secondLists;
void Log(std::vector<ListCall>& log, const QWLTask* t, int count) {
  ListCall call{t == nullptr, {}};
  for (int i = 0; t && i < count; ++i) call.tasks.emplace_back(t[i]);
  log.push_back(call);
}
void VQ_CALLBACK OnList(const QWLTask* t, int count) { Log(g_lists, t, count); }
void VQ_CALLBACK OnSecondList(const QWLTask* t, int count) { Log(g_secondLists, t, count); }

class TaskCache : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lists.clear();
    g_secondLists.clear();
    manager_.SetCallbacks(&OnList, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &OnSecondList);
  }
  // The ids of the cache in order, and the exe and btime of each, as a list callback hears them.
  std::vector<std::vector<int64_t>> Listed() {
    g_lists.clear();
    EXPECT_TRUE(manager_.Notify(kTaskList, true));
    std::vector<std::vector<int64_t>> listed;
    if (g_lists.size() != 1) return listed;
    for (const TaskCopy& t : g_lists[0].tasks) listed.push_back({t.scalars.id, t.scalars.exe, t.scalars.btime});
    return listed;
  }
  CachingPlayTasks manager_;
};

TEST_F(TaskCache, ListNotificationsHandACopyOfTheCacheThatOutlivesEachCall) {
  manager_.Cache(kBell);
  manager_.Cache(R"(<Task id="2" />)");
  for (int round = 0; round < 2; ++round) {  // the copy handed over and freed leaves the cache whole
    EXPECT_TRUE(manager_.Notify(kTaskList, true));
    EXPECT_TRUE(manager_.Notify(kTaskSecondList, true));
  }
  ASSERT_EQ(g_lists.size(), 2u);
  ASSERT_EQ(g_secondLists.size(), 2u);
  for (const auto* log : {&g_lists, &g_secondLists}) {
    for (const ListCall& call : *log) {
      ASSERT_EQ(call.tasks.size(), 2u);
      const TaskCopy& bell = call.tasks[0];
      EXPECT_EQ(bell.scalars.id, 1);
      EXPECT_EQ(bell.name, "bell");
      EXPECT_EQ(bell.context, "ctx");
      EXPECT_EQ(bell.exec, (std::vector<ExecCopy>{{3, 0, "x", 0}}));
      EXPECT_EQ(bell.files, (std::vector<FileCopy>{{0, "bell.mp3", "m/bell.mp3", 0, 0}}));
      EXPECT_EQ(bell.terminals, (std::vector<int32_t>{7, 8}));
      EXPECT_EQ(bell.vols, (std::vector<int32_t>{20, 0}));
      EXPECT_EQ(call.tasks[1].scalars.id, 2);
    }
  }
}

TEST_F(TaskCache, UpdateTakesExeAndBtimeAndMovesTheTaskToTheEnd) {
  manager_.Cache(kBell);
  manager_.Cache(R"(<Task id="2" exe="5" />)");
  manager_.Cache(R"(<Task id="3" exe="6" btime="60" />)");
  manager_.Cache(R"(<Task exe="7" />)");
  // Every element after the first task element counts, whatever its name; one without an
  // id and one of an id not cached change nothing.
  EXPECT_EQ(manager_.UpdateCachedTask(
                Document(R"(<Task id="1" exe="2" btime="70" /><Other id="3" exe="1" /><Task exe="9" />)"
                         R"(<Task id="8" exe="4" />)")),
            0);
  EXPECT_EQ(Listed(), (std::vector<std::vector<int64_t>>{{2, 5, 0}, {0, 7, 0}, {1, 2, 70}, {3, 1, 60}}));
  ASSERT_EQ(g_lists.size(), 1u);
  ASSERT_EQ(g_lists[0].tasks.size(), 4u);
  EXPECT_EQ(g_lists[0].tasks[2].terminals, (std::vector<int32_t>{7, 8}));  // moved with its rows

  EXPECT_EQ(manager_.UpdateCachedTask(Document(R"(<TaskList><Task id="2" exe="9" /></TaskList>)")), -1);
  EXPECT_EQ(manager_.UpdateCachedTask(Document("")), -1);
  EXPECT_EQ(Listed(), (std::vector<std::vector<int64_t>>{{2, 5, 0}, {0, 7, 0}, {1, 2, 70}, {3, 1, 60}}));
}

TEST(TaskCacheLists, TaskListToArrayCopiesEveryArray) {
  std::vector<QWLTask> cache = OwnedTasks({kBell, R"(<Task id="2" />)"});
  xml::RecordArray<QWLTask> copies = VQTaskBaseManage::TaskListToArray(&cache);
  ASSERT_EQ(copies.size(), 2);
  EXPECT_NE(copies[0].terminal_ids, cache[0].terminal_ids);
  EXPECT_NE(copies[0].context, cache[0].context);
  const TaskCopy before(cache[0]);
  VQTaskBaseManage::ClearTaskList(&cache);
  const TaskCopy copy(copies[0]);
  EXPECT_EQ(copy.terminals, before.terminals);
  EXPECT_EQ(copy.files, before.files);
  EXPECT_EQ(copy.exec, before.exec);
  EXPECT_EQ(copy.context, "ctx");
  EXPECT_FALSE(VQTaskBaseManage::TaskListToArray(nullptr).made());
}

TEST(TaskCacheLists, ClearTaskListFreesEachTaskOnce) {
  std::vector<QWLTask> cache = OwnedTasks({kBell, kBell});
  VQTaskBaseManage::ClearTaskList(&cache);  // the sanitizer build's leak check sees the rows freed
  EXPECT_TRUE(cache.empty());
  VQTaskBaseManage::ClearTaskList(&cache);
  VQTaskBaseManage::ClearTaskList(nullptr);
}

TEST(TaskCacheCompare, TheWorkingTaskTakesTheFirstIdComparedWithIt) {
  VQPlayTaskManage manager;
  QWLTask task = NewTask();
  task.id = 5;
  EXPECT_EQ(manager.CompareTasks(task), 0);
  task.id = 6;
  EXPECT_EQ(manager.CompareTasks(task), -1);
}

}  // namespace
