// The task managers' replies, pushes and deletions through a centre online against the
// test peer, into the host's callbacks.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "managers/task_manage.h"
#include "peer/qwl_wire.h"
#include "support/centre_fanout.h"
#include "managers/task_test_copy.h"

namespace {

using qwlpeer::XmlBody;

// The copies are taken while the callback runs, so a test can read them after the manager has
// freed the array it handed over. nullArray is kept apart because a null array and an empty one
// both leave tasks empty.
struct ListCall {
  bool nullArray;
  std::vector<TaskCopy> tasks;
};
// A single-task callback: whether it was given a task, and a copy of it.
struct OneCall {
  // task holds one entry when null is false and none when it is true, so task[0] may be read only
  // after a task is known to have come.
  bool null;
  std::vector<TaskCopy> task;
};

// Every callback of one manager, logged. Tag tells two managers' logs apart.
template <int Tag>
struct TaskLog {
  using List = ListCall;
  using One = OneCall;

  // The callbacks are plain functions without a context argument, so whatever they write to has to
  // be static. A second Tag instantiates a second set of functions and logs, which lets one test
  // watch two managers at once.
  static void VQ_CALLBACK OnList(const QWLTask* t, int count) { Log(lists, MakeList(t, count)); }
  static void VQ_CALLBACK OnSecondList(const QWLTask* t, int count) { Log(secondLists, MakeList(t, count)); }
  static void VQ_CALLBACK OnOne(const QWLTask* t) { Log(ones, MakeOne(t)); }
  static void VQ_CALLBACK OnSet(const QWLTask* t) { Log(sets, MakeOne(t)); }
  static void VQ_CALLBACK OnAdded(const QWLTask* t) { Log(added, MakeOne(t)); }
  static void VQ_CALLBACK OnRun(int ok) { Log(runs, ok); }
  static void VQ_CALLBACK OnEnd(int ok) { Log(ends, ok); }
  static void VQ_CALLBACK OnDeleted(int id) { Log(deleted, id); }

  // The order follows the parameters of SetCallbacks, not the declarations above. OnSet, OnAdded
  // and OnOne share one signature, so swapping them would still compile and would file calls in
  // the wrong log.
  static void Attach(VQTaskBaseManage& m) {
    m.SetCallbacks(&OnList, &OnDeleted, &OnRun, &OnEnd, &OnSet, &OnAdded, &OnOne, &OnSecondList);
  }
  // The logs are static and outlive a test, so a fixture has to clear them before its test counts
  // calls.
  static void Reset() {
    std::lock_guard<std::mutex> hold(mutex);
    lists.clear();
    secondLists.clear();
    ones.clear();
    sets.clear();
    added.clear();
    runs.clear();
    ends.clear();
    deleted.clear();
  }
  // The sum over all eight logs. Tests compare it with the calls they expect, which also proves
  // that no other callback was told anything.
  static size_t Calls() {
    std::lock_guard<std::mutex> hold(mutex);
    return lists.size() + secondLists.size() + ones.size() + sets.size() + added.size() + runs.size() + ends.size() +
           deleted.size();
  }

  // A null array is not indexed even if the count is positive.
  static List MakeList(const QWLTask* t, int count) {
    List list{t == nullptr, {}};
    for (int i = 0; t && i < count; ++i) list.tasks.emplace_back(t[i]);
    return list;
  }
  static One MakeOne(const QWLTask* t) {
    One one{t == nullptr, {}};
    if (t) one.task.emplace_back(*t);
    return one;
  }
  template <class V, class T>
  static void Log(V& log, T&& entry) {
    // One mutex per Tag guards all eight logs against callbacks that arrive on another thread. The
    // copy of the tasks is already made by the caller, so the lock covers little more than the
    // append.
    std::lock_guard<std::mutex> hold(mutex);
    log.push_back(std::forward<T>(entry));
  }

  // Inline statics are defined here for each instantiation, with no separate definition outside
  // the template.
  static inline std::mutex mutex;
  static inline std::vector<List> lists, secondLists;
  static inline std::vector<One> ones, sets, added;
  static inline std::vector<int> runs, ends, deleted;
};

using Play = TaskLog<0>;
using Other = TaskLog<1>;

class TaskRepliesThreads : public CentreManagerTest<VQPlayTaskManage> {
 protected:
  void SetUp() override {
    // The base fixture goes first, so manager_ is ready when the callbacks are attached. The log
    // is cleared before attaching, so nothing left by an earlier test is counted.
    CentreManagerTest::SetUp();
    Play::Reset();
    Play::Attach(manager_);
  }
};

// The first task has files and terminals, the second a context and an exec row. The third has a
// foreign element name and just an id, which leaves its other members at their defaults.
const std::string kThreeTasks = XmlBody(
    R"(<TaskList><Task id="1" name="bell" type="1" dur="30"><files i="1"><f i="0" n="m/bell.mp3" t="2" rule="1" />)"
    R"(</files><terminals vol="40"><t i="7" vol="20" /><t i="8" /></terminals></Task>)"
    R"(<Task id="2" context="c2"><exec><e i="3" et="4" n="x" rule="1" /></exec></Task><Other id="3" /></TaskList>)");

TEST_F(TaskRepliesThreads, ListReplyHandsEveryTaskWithItsRows) {
  // 11 is the play manager's list code. The log is read right after Reply without waiting, so the
  // callback must have run by the time Reply returns.
  EXPECT_EQ(fanout_.Reply(11, true, kThreeTasks), kSendOk);
  ASSERT_EQ(Play::lists.size(), 1u);
  const std::vector<TaskCopy>& t = Play::lists[0].tasks;
  ASSERT_EQ(t.size(), 3u);  // every child element is a task
  EXPECT_EQ(t[0].scalars.id, 1);
  EXPECT_EQ(t[0].name, "bell");
  EXPECT_EQ(t[0].scalars.dur, 30);
  EXPECT_EQ(t[0].scalars.file_index, 1);
  // The copy lists index, name, path, rule and t, so rule="1" comes before t="2" here although the
  // body has them the other way round. The name is the part of n after the slash.
  EXPECT_EQ(t[0].files, (std::vector<FileCopy>{{0, "bell.mp3", "m/bell.mp3", 1, 2}}));
  EXPECT_EQ(t[0].scalars.vol, 40);
  EXPECT_EQ(t[0].terminals, (std::vector<int32_t>{7, 8}));
  // The second terminal has no volume of its own and reads as 0; it does not inherit the 40 of the
  // enclosing element.
  EXPECT_EQ(t[0].vols, (std::vector<int32_t>{20, 0}));
  EXPECT_EQ(t[1].scalars.id, 2);
  EXPECT_EQ(t[1].context, "c2");
  EXPECT_EQ(t[1].exec, (std::vector<ExecCopy>{{3, 4, "x", 1}}));
  EXPECT_EQ(t[2].scalars.id, 3);
  // The third element has no type attribute, so 1 is the default.
  EXPECT_EQ(t[2].scalars.type, 1);
  EXPECT_EQ(Play::Calls(), 1u);
}

TEST_F(TaskRepliesThreads, ListReplyWithoutTasksGivesNullAndZero) {
  // An empty list, a list holding just a comment, a root that is a single task instead of a list,
  // and no body at all. Each is a successful reply that must still reach the list callback, so
  // that the host learns the list is empty.
  for (const char* body : {"<TaskList />", "<TaskList><!-- none --></TaskList>", "<Task id=\"1\" />", ""})
    EXPECT_EQ(fanout_.Reply(11, true, *body ? XmlBody(body) : ""), kSendOk) << body;
  ASSERT_EQ(Play::lists.size(), 4u);
  for (const auto& list : Play::lists) {
    EXPECT_TRUE(list.nullArray);
    EXPECT_TRUE(list.tasks.empty());
  }
}

// 12 asks for one task, 13 adds one and 18 updates one; they lead to the single, added and set
// callbacks. A reply without a task is told for an add alone.
TEST_F(TaskRepliesThreads, SingleTaskRepliesByCode) {
  const std::string task = XmlBody(R"(<Task id="5" name="one"><terminals><t i="2" /></terminals></Task>)");
  EXPECT_EQ(fanout_.Reply(12, true, task), kSendOk);
  EXPECT_EQ(fanout_.Reply(12, true, XmlBody("<TaskList />")), kSendOk);  // no task: no call
  EXPECT_EQ(fanout_.Reply(13, true, task), kSendOk);
  EXPECT_EQ(fanout_.Reply(13, true, XmlBody("<Other />")), kSendOk);  // added with null
  EXPECT_EQ(fanout_.Reply(18, true, task), kSendOk);
  EXPECT_EQ(fanout_.Reply(18, true), kSendOk);  // no task: no call
  ASSERT_EQ(Play::ones.size(), 1u);
  EXPECT_EQ(Play::ones[0].task[0].scalars.id, 5);
  EXPECT_EQ(Play::ones[0].task[0].terminals, std::vector<int32_t>{2});
  // A terminals element without a volume gives 65535, not the 0 of a task that has no such
  // element.
  EXPECT_EQ(Play::ones[0].task[0].scalars.vol, 65535);
  ASSERT_EQ(Play::added.size(), 2u);
  EXPECT_EQ(Play::added[0].task[0].name, "one");
  EXPECT_TRUE(Play::added[1].null);
  ASSERT_EQ(Play::sets.size(), 1u);
  EXPECT_EQ(Play::sets[0].task[0].scalars.id, 5);
  // One single, two added and one set. The six replies made four calls, so the two marked as
  // giving no call were indeed silent.
  EXPECT_EQ(Play::Calls(), 4u);
}

TEST_F(TaskRepliesThreads, TheTaskOfABodyIsItsLastElement) {
  // The second element has no name and no lv, so values left over from the first would show up in
  // the checks below.
  EXPECT_EQ(fanout_.Reply(12, true, XmlBody(R"(<Task id="1" name="a" lv="3" /><Task id="2" />)")), kSendOk);
  ASSERT_EQ(Play::ones.size(), 1u);
  EXPECT_EQ(Play::ones[0].task[0].scalars.id, 2);
  EXPECT_EQ(Play::ones[0].task[0].name, "");  // each element replaces the one before
  EXPECT_EQ(Play::ones[0].task[0].scalars.lv, 0);
  EXPECT_EQ(manager_.GetLastTask().id, 2);
}

TEST_F(TaskRepliesThreads, ResultRepliesAndTheRest) {
  // Run and end hand over just the ok value 1; the task in the body of the second reply is not
  // passed on.
  EXPECT_EQ(fanout_.Reply(14, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(15, true, XmlBody("<Task id=\"1\" />")), kSendOk);
  EXPECT_EQ(Play::runs, std::vector<int>{1});
  EXPECT_EQ(Play::ends, std::vector<int>{1});
  // 16 and 17 are pause and play, 19 is delete. They succeed but call nothing back, even with a
  // body full of tasks.
  for (int code : {16, 17, 19}) EXPECT_EQ(fanout_.Reply(code, true, kThreeTasks), kSendOk) << code;
  // A failed reply is reported through the return value alone, and its body reaches no callback.
  for (int code : {11, 12, 13, 14, 15, 18}) EXPECT_EQ(fanout_.Reply(code, false, kThreeTasks), kSendErrorReply);
  // The run and the end from the top of the test, and nothing from the nine replies after them.
  EXPECT_EQ(Play::Calls(), 2u);
}

TEST_F(TaskRepliesThreads, PushesOfItsDataNameGoToTheSetCallback) {
  fanout_.Push("Task", XmlBody(R"(<Task id="6" name="pushed" />)"));
  fanout_.Push("Task", XmlBody("<TaskList />"));            // no task: null
  // Data must match the manager's name exactly: a list name or a missing Data header is ignored,
  // even if the body holds a readable task.
  fanout_.Push("TaskList", XmlBody(R"(<Task id="7" />)"));   // another Data
  fanout_.PushData(XmlBody(R"(<Task id="8" />)"));           // no Data
  ASSERT_EQ(Play::sets.size(), 2u);
  EXPECT_EQ(Play::sets[0].task[0].scalars.id, 6);
  EXPECT_EQ(Play::sets[0].task[0].name, "pushed");
  EXPECT_TRUE(Play::sets[1].null);
  // Deletions are filtered by the same name, so 7 is told and 8 is not.
  fanout_.Delete("Task", 7);
  fanout_.Delete("TaskList", 8);
  EXPECT_EQ(Play::deleted, std::vector<int>{7});
  EXPECT_EQ(Play::Calls(), 3u);
}

TEST_F(TaskRepliesThreads, AddKeepsTheIdOfItsOwnReplyWhateverPushesFollow) {
  EXPECT_EQ(fanout_.Carried(13, XmlBody(R"(<Task id="5" />)")).id, 5);
  // A pushed task after the add's reply is the last task read, but carries no id.
  fanout_.Push("Task", XmlBody(R"(<Task id="9" />)"));
  // The last task read is shared by replies and pushes, so it cannot serve to find the id of an
  // add; the id has to travel with its own reply.
  EXPECT_EQ(manager_.GetLastTask().id, 9);
  // An add whose reply holds no task carries 0, not an earlier id.
  EXPECT_EQ(fanout_.Carried(13).id, 0);
  EXPECT_EQ(fanout_.Carried(18, XmlBody(R"(<Task id="4" />)")).id, 4);  // an update
  EXPECT_EQ(fanout_.Carried(12, XmlBody(R"(<Task id="3" />)")).id, 0);  // not an add or update: no id carried
}

class TaskVariantsThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // centre that is offline.
    ASSERT_TRUE(fanout_.IsOnline());
    Play::Reset();
    Other::Reset();
  }
  CentreFanout fanout_;
};

TEST_F(TaskVariantsThreads, PowerTaskPushesAndDeletionsReachBothPowerManagers) {
  // Both power managers listen to the same Data name, so a single push and a single deletion must
  // arrive twice.
  Play::Attach(fanout_.Manager<VQPowerTaskManage>());
  Other::Attach(fanout_.Manager<VQTouchPowerTaskManage>());
  fanout_.Push("PowerTask", XmlBody(R"(<PowerTask id="3" name="lights" />)"));
  fanout_.Delete("PowerTask", 4);
  // Both logs fit one loop because their entries are of the shared type OneCall, not a type of
  // their own per Tag.
  for (auto* sets : {&Play::sets, &Other::sets}) {
    ASSERT_EQ(sets->size(), 1u);
    ASSERT_FALSE((*sets)[0].null);
    EXPECT_EQ((*sets)[0].task[0].scalars.id, 3);
    EXPECT_EQ((*sets)[0].task[0].name, "lights");
  }
  EXPECT_EQ(Play::deleted, std::vector<int>{4});
  EXPECT_EQ(Other::deleted, std::vector<int>{4});
  // Their replies are read and call nothing back.
  EXPECT_EQ(fanout_.Carried(51, XmlBody(R"(<PowerTask id="8" />)")).id, 8);
  // 28 is the power manager's list code and 51, above, the touch power manager's add code.
  EXPECT_EQ(fanout_.Reply(28, true, XmlBody(R"(<PowerTaskList><PowerTask /></PowerTaskList>)")), kSendOk);
  // Two sets and two deletions from before the replies; the total would grow if a reply called
  // back.
  EXPECT_EQ(Play::Calls() + Other::Calls(), 4u);
}

TEST_F(TaskVariantsThreads, EachVariantTakesOnlyItsOwnNames) {
  Play::Attach(fanout_.Manager<VQAmpTaskManage>());
  Other::Attach(fanout_.Manager<VQTouchAmpTaskManage>());
  fanout_.Push("TouchSvrAmpTaskList", XmlBody(R"(<AmpTask id="1" />)"));  // the touch amplifier's one Data name
  // The Data name matches, so the amplifier manager is told, but its element is AmpTask. The body
  // therefore holds no task for it and the callback gets null.
  fanout_.Push("AmpTask", XmlBody(R"(<Task id="2" />)"));                // no element of the amplifier's names
  fanout_.Delete("TouchSvrAmpTaskList", 5);
  fanout_.Delete("AmpTask", 6);
  ASSERT_EQ(Other::sets.size(), 1u);
  EXPECT_EQ(Other::sets[0].task[0].scalars.id, 1);
  ASSERT_EQ(Play::sets.size(), 1u);
  EXPECT_TRUE(Play::sets[0].null);
  EXPECT_EQ(Other::deleted, std::vector<int>{5});
  EXPECT_EQ(Play::deleted, std::vector<int>{6});

  // The amplifier manager still has these callbacks attached, so the single entry checked below
  // also shows that it ignores the QuickTask name.
  Play::Reset();
  Play::Attach(fanout_.Manager<VQQuickTaskManage>());
  // The quick manager has its own Data name but reads the play manager's Task element.
  fanout_.Push("QuickTask", XmlBody(R"(<Task id="3" />)"));
  fanout_.Delete("QuickTask", 7);
  ASSERT_EQ(Play::sets.size(), 1u);
  EXPECT_EQ(Play::sets[0].task[0].scalars.id, 3);
  EXPECT_EQ(Play::deleted, std::vector<int>{7});
}

}  // namespace
