// The task families: one set of request methods and one setter for every task manager,
// each on its manager's table position with the codes of its row. Only the play tasks
// pause and play, and only their add writes the replied id back.
#include "center/manage_center.h"
#include "managers/task_manage.h"

namespace {

// A code that the row leaves at -1 is a request that this kind has not.
bool Has(int code) { return code >= 0; }

}  // namespace


// Posted: a result of 0 means that the request left, not that the server answered. The tasks come
// later, through the list callback given to SetTaskCallbacks. The builder captures nothing, so it
// keeps no reference to this call's frame.
template <class TaskManager>
int VQManageCenter::GetTaskList() {
  const VQTaskCodes& codes = TaskManager::kRow.codes;
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, codes.list, WaitMode::kPosted,
                                   [](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildGetTaskListRequest(cseq); });
}

// Posted like the list, so the result says nothing of the server's answer.
template <class TaskManager>
int VQManageCenter::GetTask(int /*id*/) {
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, TaskManager::kRow.codes.one, WaitMode::kPosted,
                                   [](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildGetTaskRequest(cseq); });
}

// Waits for the reply because the last lambda writes into the caller's record, which need only
// stay valid during the call. Both lambdas hold the task pointer by reference, so neither may run
// after this method has returned.
template <class TaskManager>
int VQManageCenter::AddTask(QWLTask* task) {
  // Tested before anything is built, since the reply step below dereferences the task.
  if (!task) return kSendNoRequest;
  return Request<VQTaskBaseManage>(
      TaskManager::kTableIndex, TaskManager::kRow.codes.add, WaitMode::kWaits,
      [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildAddTaskRequest(task, cseq); },
      [&](VQTaskBaseManage&, const VQReplyCarried& reply) {
        // The id comes from the reply to this very call, so adds made by other threads cannot mix
        // up their ids. For another kind, such as VQAmpTaskManage, the comparison is false for the
        // whole instantiation and this step leaves the record alone.
        if (TaskManager::kTableIndex == kPlayTaskManage) task->id = reply.id;
      });
}

// Takes just the id from the record, so a task with nothing else filled in will do. Like every
// waiting request it gives 4 at once when made from a callback, because the run thread would have
// to dispatch the reply it waits for.
template <class TaskManager>
int VQManageCenter::RunTask(const QWLTask* task) {
  if (!task) return kSendNoRequest;
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, TaskManager::kRow.codes.run, WaitMode::kWaits,
                                   [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildRunTaskRequest(task->id, cseq); });
}

// Same path as RunTask with the row's end code; again the id is all that is read here.
template <class TaskManager>
int VQManageCenter::EndTask(const QWLTask* task) {
  if (!task) return kSendNoRequest;
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, TaskManager::kRow.codes.end, WaitMode::kWaits,
                                   [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildEndTaskRequest(task->id, cseq); });
}

// The code is read first because it decides whether the kind has this request at all. With a pause
// code of -1, Has(-1) is false and the caller gets kSendNoRequest, the same result as for a null
// task, before Request is reached.
template <class TaskManager>
int VQManageCenter::PauseTask(const QWLTask* task) {
  const int code = TaskManager::kRow.codes.pause;
  if (!task || !Has(code)) return kSendNoRequest;
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, code, WaitMode::kWaits,
                                   [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildPauseTaskRequest(task->id, cseq); });
}

// Guarded like PauseTask, but on the row's play code: each of the two codes is tested for itself,
// so a row could have one and not the other.
template <class TaskManager>
int VQManageCenter::PlayTask(const QWLTask* task) {
  const int code = TaskManager::kRow.codes.play;
  if (!task || !Has(code)) return kSendNoRequest;
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, code, WaitMode::kWaits,
                                   [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildPlayTaskRequest(task->id, cseq); });
}

// The record is not const because building the request changes it: the type is set to the
// manager's kind and a pn of 0 becomes 1, as managercenter.h tells the host.
template <class TaskManager>
int VQManageCenter::UpdateTask(QWLTask* task) {
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, TaskManager::kRow.codes.update, WaitMode::kWaits,
                                   [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildUpdateTaskRequest(task, cseq); });
}

// Goes out under the same update code as UpdateTask and differs from it in the builder alone, so
// the code does not tell the two requests apart. The record is const here.
template <class TaskManager>
int VQManageCenter::SetTaskTerminals(const QWLTask* task) {
  return Request<VQTaskBaseManage>(
      TaskManager::kTableIndex, TaskManager::kRow.codes.update, WaitMode::kWaits,
      [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildSetTaskTerminalRequest(task, cseq); });
}

// Needs no record: the id goes straight to the builder, and the call returns after the reply or
// the time limit.
template <class TaskManager>
int VQManageCenter::DeleteTask(int id) {
  return Request<VQTaskBaseManage>(TaskManager::kTableIndex, TaskManager::kRow.codes.remove, WaitMode::kWaits,
                                   [&](VQTaskBaseManage& tasks, int cseq) { return tasks.BuildDeleteTaskRequest(id, cseq); });
}

// Several parameters share a type: list and secondList, run and end, and set, added and one. The
// compiler cannot notice two of them swapped, so keep this order the same in the declaration,
// here, in SetCallbacks and at the callers.
template <class TaskManager>
void VQManageCenter::SetTaskCallbacks(VQTaskListCallback list, VQDeletedItemCallback deleted,
                                      VQTaskResultCallback run, VQTaskResultCallback end, VQTaskCallback set,
                                      VQTaskCallback added, VQTaskCallback one, VQTaskListCallback secondList) {
  // When the table has no manager at this position, the callbacks are dropped without a sign, as
  // the method returns nothing.
  if (auto* tasks = managers_.Get<VQTaskBaseManage>(TaskManager::kTableIndex)) {
    tasks->SetCallbacks(list, deleted, run, end, set, added, one, secondList);
  }
}

// The seven families.
#define VQ_TASK_FAMILY(TaskManager)                                                                           \
  template int VQManageCenter::GetTaskList<TaskManager>();                                                   \
  template int VQManageCenter::GetTask<TaskManager>(int);                                                    \
  template int VQManageCenter::AddTask<TaskManager>(QWLTask*);                                               \
  template int VQManageCenter::RunTask<TaskManager>(const QWLTask*);                                         \
  template int VQManageCenter::EndTask<TaskManager>(const QWLTask*);                                         \
  template int VQManageCenter::PauseTask<TaskManager>(const QWLTask*);                                       \
  template int VQManageCenter::PlayTask<TaskManager>(const QWLTask*);                                        \
  template int VQManageCenter::UpdateTask<TaskManager>(QWLTask*);                                            \
  template int VQManageCenter::SetTaskTerminals<TaskManager>(const QWLTask*);                                \
  template int VQManageCenter::DeleteTask<TaskManager>(int);                                                 \
  template void VQManageCenter::SetTaskCallbacks<TaskManager>(                                               \
      VQTaskListCallback, VQDeletedItemCallback, VQTaskResultCallback, VQTaskResultCallback, VQTaskCallback, \
      VQTaskCallback, VQTaskCallback, VQTaskListCallback);

// The templates are defined in this source file, so other files can link only to what is
// instantiated here. Each line makes eleven methods. A new task manager needs a line here, and a
// new template method needs an entry in the macro; without it a caller elsewhere fails at link
// time. The macro ends in a semicolon of its own.
VQ_TASK_FAMILY(VQPlayTaskManage)
VQ_TASK_FAMILY(VQAmpTaskManage)
VQ_TASK_FAMILY(VQPowerTaskManage)
VQ_TASK_FAMILY(VQTouchPlayTaskManage)
VQ_TASK_FAMILY(VQTouchAmpTaskManage)
VQ_TASK_FAMILY(VQTouchPowerTaskManage)
VQ_TASK_FAMILY(VQQuickTaskManage)
