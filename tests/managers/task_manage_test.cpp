// The seven task managers' requests and codes, one row of the table per manager.
#include "managers/task_manage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "managers/msg_check.h"
#include "net/mgr_msg.h"
#include "peer/qwl_wire.h"
#include "managers/task_test_copy.h"

namespace {

using qwlpeer::XmlBody;

struct Variant {
  const char* label;
  // A plain function pointer, so that the table can hold managers of different types and a test
  // can build a fresh one per row.
  std::unique_ptr<VQTaskBaseManage> (*make)();
  // The value that add and update requests write into the task's type.
  int kind;
  // Ascending, because the tests take the first and last entry as the ends of the owned range. The
  // play row leaves out 16 and 17, which it owns as well.
  std::vector<int> codes;  // list, one, add, run, end, update, delete
  const char* listData;
  const char* taskData;
  const char* terminalData;
  const char* element;  // the task element read; its list is element + "List"
  // Differs from element in the touch power row alone, which reads PowerTask and writes
  // TouchSvrPowerTask.
  const char* written;  // the task element of the request bodies
};

template <class M>
std::unique_ptr<VQTaskBaseManage> Make() {
  // Returning the base pointer gives every instantiation the same signature, which is what lets
  // its address be stored in make.
  return std::make_unique<M>();
}

// The ranges do not overlap, and apart from the gap at 20 one starts where the previous ends.
// Quick shares kind, terminal name and elements with play, so just its codes and its Data names
// tell the two apart. Touch amp uses one Data name for both the list and the single task.
const Variant kVariants[] = {
    {"play", &Make<VQPlayTaskManage>, 1, {11, 12, 13, 14, 15, 18, 19}, "TaskList", "Task", "TaskTerminal", "Task",
     "Task"},
    {"amp", &Make<VQAmpTaskManage>, 10, {21, 22, 23, 24, 25, 26, 27}, "AmpTaskList", "AmpTask", "AmpTaskTerminal",
     "AmpTask", "AmpTask"},
    {"power", &Make<VQPowerTaskManage>, 11, {28, 29, 30, 31, 32, 33, 34}, "PowerTaskList", "PowerTask",
     "PowerTaskTerminal", "PowerTask", "PowerTask"},
    {"touch play", &Make<VQTouchPlayTaskManage>, 13, {35, 36, 37, 38, 39, 40, 41}, "TouchSvrPlayTaskList",
     "TouchSvrPlayTask", "TaskTerminal", "Task", "Task"},
    {"touch amp", &Make<VQTouchAmpTaskManage>, 14, {42, 43, 44, 45, 46, 47, 48}, "TouchSvrAmpTaskList",
     "TouchSvrAmpTaskList", "AmpTaskTerminal", "AmpTask", "AmpTask"},
    // Reads the elements of the power manager's roots, the only ones it accepts, and
    // writes its own.
    {"touch power", &Make<VQTouchPowerTaskManage>, 15, {49, 50, 51, 52, 53, 54, 55}, "PowerTaskList", "PowerTask",
     "PowerTaskTerminal", "PowerTask", "TouchSvrPowerTask"},
    {"quick", &Make<VQQuickTaskManage>, 1, {56, 57, 58, 59, 60, 61, 62}, "QuickTaskList", "QuickTask", "TaskTerminal",
     "Task", "Task"},
};

// The body of the default task as the add request sends it for `kind`.
std::string AddedBody(const Variant& v) {
  // Name, pn and type are the values that differ from a new task; the rest are defaults. The order
  // of the attributes matters, since requests are compared as text.
  return XmlBody(std::string("<") + v.written +
                 R"( id="0" name="job" lv="0" en="0" exe="0" mode="0" dur="-1" power="0" user="0" pn="1" rule="2")"
                 R"( bdate="-1" edate="-1" week="0" type=")" +
                 std::to_string(v.kind) +
                 R"(" src_type="0" fsrc="0" em="0" ev="100" emm="0" emv="100" elm="0" elv="100" ei="0" echannel="0")"
                 R"( SchemeID="0" sample="0" instime="0" isins="0"><exec /><files /><terminals vol="0" /></)" +
                 v.written + ">");
}

// head must end with its line break, since the length header is joined straight to it. The length
// counts the bytes of the body alone, without the blank line before it.
std::string WithBody(const std::string& head, const std::string& body) {
  return head + "ContextLength: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(TaskManageRequests, EveryBuilderOfEveryVariant) {
  for (const Variant& v : kVariants) {
    // Names the row in failure messages, which would otherwise look the same for all seven
    // variants.
    SCOPED_TRACE(v.label);
    const std::unique_ptr<VQTaskBaseManage> m = v.make();
    const std::string data = std::string("Data: ") + v.taskData + "\r\n";
    EXPECT_EQ(m->BuildGetTaskListRequest(1), std::string("GET QWL/1.0\r\nCSeq: 1\r\nData: ") + v.listData + "\r\n\r\n");
    // The request for a single task carries no id, just the Data name.
    EXPECT_EQ(m->BuildGetTaskRequest(2), "GET QWL/1.0\r\nCSeq: 2\r\n" + data + "\r\n");

    QWLTask task = NewTask();
    std::strcpy(task.name, "job");
    // Id and exe are set to something other than zero so that their reset by the add request can
    // be seen, both in the body and in the task.
    task.id = 9;
    task.exe = 1;
    EXPECT_EQ(m->BuildAddTaskRequest(&task, 3), WithBody("ADD QWL/1.0\r\nCSeq: 3\r\n" + data, AddedBody(v)));
    // The request's changes stay in the host's task.
    EXPECT_EQ(task.id, 0);
    EXPECT_EQ(task.exe, 0);
    EXPECT_EQ(task.pn, 1);
    EXPECT_EQ(task.type, v.kind);

    EXPECT_EQ(m->BuildRunTaskRequest(5, 4), "RUN QWL/1.0\r\nCSeq: 4\r\n" + data + "Mission: 5\r\n\r\n");
    // Ids are written as signed numbers and not checked for range.
    EXPECT_EQ(m->BuildEndTaskRequest(-6, 5), "END QWL/1.0\r\nCSeq: 5\r\n" + data + "Mission: -6\r\n\r\n");
    // Pause and play put Mission before Data and use a fixed Data word, so their text is the same
    // for all variants apart from the numbers passed in.
    EXPECT_EQ(m->BuildPauseTaskRequest(5, 6), "SET QWL/1.0\r\nCSeq: 6\r\nMission: 5\r\nData: Pause\r\n\r\n");
    EXPECT_EQ(m->BuildPlayTaskRequest(5, 7), "SET QWL/1.0\r\nCSeq: 7\r\nMission: 5\r\nData: Play\r\n\r\n");

    QWLTask update = NewTask();
    std::strcpy(update.name, "job");
    // Both values must be overwritten by the update request: type by the variant's kind and pn by
    // 1. The id stays at the 0 of a new task, which is why the body of the add request fits here
    // too.
    update.type = 99;
    update.pn = 0;
    EXPECT_EQ(m->BuildUpdateTaskRequest(&update, 8), WithBody("SET QWL/1.0\r\nCSeq: 8\r\n" + data, AddedBody(v)));
    EXPECT_EQ(update.type, v.kind);
    EXPECT_EQ(update.pn, 1);
    update.pn = 4;
    update.type = 98;
    // Built before the request, from the task as it stands. If the terminal request changed the
    // task as add and update do, its body would differ from this one.
    const std::string terminalBody = m->BuildTaskBody(&update);
    EXPECT_EQ(m->BuildSetTaskTerminalRequest(&update, 9),
              WithBody(std::string("SET QWL/1.0\r\nCSeq: 9\r\nData: ") + v.terminalData + "\r\n", terminalBody));
    EXPECT_NE(terminalBody.find(R"( pn="4" )"), std::string::npos);
    EXPECT_NE(terminalBody.find(R"( type="98" )"), std::string::npos);  // the terminal request changes nothing
    // Deletion names the task in an Id header, where run and end use Mission.
    EXPECT_EQ(m->BuildDeleteTaskRequest(5, 10), "DELETE QWL/1.0\r\nCSeq: 10\r\n" + data + "Id: 5\r\n\r\n");

    // A null task gives an empty string, with no header lines.
    EXPECT_EQ(m->BuildAddTaskRequest(nullptr, 1), "");
    EXPECT_EQ(m->BuildUpdateTaskRequest(nullptr, 1), "");
    EXPECT_EQ(m->BuildSetTaskTerminalRequest(nullptr, 1), "");
  }
}

TEST(TaskManageReading, EachVariantReadsTheListsAndTasksOfTheRootsItAccepts) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.label);
    const std::unique_ptr<VQTaskBaseManage> m = v.make();
    const std::string e = v.element;
    // For the amp row this is an AmpTaskList holding two AmpTask elements, the second without a
    // name.
    const std::string listBody =
        XmlBody("<" + e + "List><" + e + R"( id="1" name="a" /><)" + e + R"( id="2" /></)" + e + "List>");
    const VQParsedBody list(listBody);
    // The root is checked before parsing, in the order in which a body has to be recognised and
    // then read.
    ASSERT_TRUE(m->IsTaskListMessage(list));
    xml::RecordArray<QWLTask> rows = m->ParseTaskList(list.Get().doc);
    // Fatal, because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_STREQ(rows[0].name, "a");
    EXPECT_EQ(rows[1].id, 2);

    const std::string taskBody = XmlBody("<" + e + R"( id="3" name="b" />)");
    const VQParsedBody one(taskBody);
    ASSERT_TRUE(m->IsTaskMessage(one));
    const auto task = m->ParseTask(one.Get().doc);
    // The task comes back behind a pointer that may be null, so it is checked before use.
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Get().id, 3);
    EXPECT_STREQ(task->Get().name, "b");
  }
}

TEST(TaskManageCodes, EachVariantOwnsItsRangeAndTakesItsDataName) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.label);
    const std::unique_ptr<VQTaskBaseManage> m = v.make();
    const bool play = v.codes.front() == 11;
    const int last = v.codes.back();
    std::vector<int> owned;
    // Fills the gaps of the row: the play list of seven codes becomes 11 to 19, nine codes, while
    // the other rows stay at seven.
    for (int code = v.codes.front(); code <= last; ++code) owned.push_back(code);
    EXPECT_EQ(m->OwnedCodes(), owned);
    // The neighbours just outside the range matter because they may belong to another manager: 28
    // follows the amp range and is the first power code.
    EXPECT_FALSE(m->IsMyMessage(v.codes.front() - 1));
    EXPECT_TRUE(m->IsMyMessage(v.codes.front()));
    EXPECT_TRUE(m->IsMyMessage(last));
    EXPECT_FALSE(m->IsMyMessage(last + 1));
    EXPECT_EQ(m->OwnedCodes().size(), play ? 9u : 7u);
    // The list's Data name is not among them, so a push under that name is not taken unless, as
    // for touch amp, both names are the same.
    EXPECT_EQ(m->PushDataNames(), std::vector<std::string>{v.taskData});
    EXPECT_TRUE(m->PushRoots().empty());
    EXPECT_EQ(m->GetTag(), v.taskData);
  }
}

// What a variant's OnTaskResult reports, with the reply slot it signals.
struct Result {
  bool returned;
  bool signalled;
};
Result ResultOf(VQTaskBaseManage& m, int code, bool ok) {
  // The scope must be open while OnTaskResult runs and still be open when Arrived is read, since
  // it is what observes the signal.
  VQMgrMsg::DispatchScope scope;
  const bool returned = m.OnTaskResult(code, ok);
  return {returned, scope.Arrived()};
}

TEST(TaskManageCodes, TaskResultMapsOnlyTheOwnedCodesOfANotification) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.label);
    const std::unique_ptr<VQTaskBaseManage> m = v.make();  // no callbacks set
    // With no callbacks set, true means that the code was mapped, not that a host was told.
    for (int code : v.codes) {
      const Result ok = ResultOf(*m, code, true);
      EXPECT_TRUE(ok.returned && ok.signalled) << code;
      // A failed result neither returns true nor signals, even for an owned code.
      const Result failed = ResultOf(*m, code, false);
      EXPECT_FALSE(failed.returned || failed.signalled) << code;
    }
    std::vector<int> unmapped = {v.codes.front() - 1, v.codes.back() + 1, -1};
    // Owned by the play manager according to IsMyMessage, yet without a result of their own, so
    // ownership alone does not decide the mapping.
    if (v.codes.front() == 11) unmapped.insert(unmapped.end(), {16, 17});  // pause and play
    for (int code : unmapped) {
      const Result outside = ResultOf(*m, code, true);
      EXPECT_FALSE(outside.returned || outside.signalled) << code;
    }
  }
}

// What Notify told, in order: the callback's letter and the id it was handed (-1 for
// none, the ok value for run and end, the count for lists).
std::vector<std::string> g_told;
// A set callback with task 6 becomes "S6", so one vector shows both the order of the calls and
// their arguments.
void Tell(char what, int value) { g_told.push_back(std::string(1, what) + std::to_string(value)); }
int IdOf(const QWLTask* t) { return t ? t->id : -1; }
// An array that is not null is logged as -100 whatever its count, so "L0" can come just from a
// null array with count 0.
void VQ_CALLBACK ToldList(const QWLTask* t, int count) { Tell('L', t ? -100 : count); }
void VQ_CALLBACK ToldSecond(const QWLTask* t, int count) { Tell('2', t ? -100 : count); }
void VQ_CALLBACK ToldOne(const QWLTask* t) { Tell('O', IdOf(t)); }
void VQ_CALLBACK ToldSet(const QWLTask* t) { Tell('S', IdOf(t)); }
void VQ_CALLBACK ToldAdded(const QWLTask* t) { Tell('A', IdOf(t)); }
void VQ_CALLBACK ToldRun(int ok) { Tell('R', ok); }
void VQ_CALLBACK ToldEnd(int ok) { Tell('E', ok); }
void VQ_CALLBACK ToldDeleted(int id) { Tell('D', id); }

TEST(TaskManageNotify, EachKindTellsItsCallbackTheLastTask) {
  // Driven directly, without a centre, so the calls arrive in the order in which the test makes
  // them.
  VQPlayTaskManage m;
  m.SetCallbacks(&ToldList, &ToldDeleted, &ToldRun, &ToldEnd, &ToldSet, &ToldAdded, &ToldOne, &ToldSecond);
  const std::string data = "Task";
  const std::string body = XmlBody(R"(<Task id="6"><terminals><t i="1" /></terminals></Task>)");
  // A push tells the set callback and leaves its task as the last one, which the results below
  // then hand out again.
  m.OnPush(VQParsedBody(body, data));
  ASSERT_EQ(g_told, std::vector<std::string>{"S6"});
  g_told.clear();
  EXPECT_EQ(m.GetLastTask().id, 6);
  EXPECT_EQ(m.GetLastTask().terminal_ids, nullptr);  // the arrays stay with the task read
  // 19 returns true as well but adds nothing to the log, since a successful deletion has no
  // callback here.
  for (int code : {11, 12, 13, 14, 15, 18, 19}) EXPECT_TRUE(m.OnTaskResult(code, true)) << code;
  EXPECT_TRUE(m.Notify(kTaskSecondList, true));
  // With ok false, Notify returns false and leaves the log as it was.
  EXPECT_FALSE(m.Notify(kTaskOne, false));
  // The lists are null with count 0 although a task was pushed, so a push does not fill the cache.
  // The last entry is the letter 2 followed by the count 0, not the number twenty.
  EXPECT_EQ(g_told, (std::vector<std::string>{"L0", "O6", "A6", "R1", "E1", "S6", "20"}));
}

}  // namespace
