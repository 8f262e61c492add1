// The base of the task managers: the server's tasks of one kind (play, amplifier, power,
// quick and the touch-panel ones), their requests, and how their replies, pushes and
// deletions reach the host.
//
// A task manager differs from another only by its row (VQTaskRow): its kind, request
// codes, Data names, element names and the roots it recognises; task_manage.h holds the
// rows. Everything else is here.
//
// Replies call back by fixed codes, the same for every task manager (the play task's and
// the client task's): list 11 and 167, one task 12, added 13, run 14 and 168, end 15 and
// 169, set 18 and 170; the replies of the other kinds signal the reply slot only. A SET
// push whose Data is the task Data name goes to the set callback, a DELETE whose Type is
// that name to the deleted callback.
//
// A manager keeps a cache of tasks, each owning its arrays, for its list notifications:
// Notify hands a copy of it to the list callbacks, so a host's call can neither keep nor
// free what the cache holds. Nothing in the library fills it yet; a derived manager adds
// to it with CacheTask. The cache is touched only on the run thread, where Notify and the
// handlers run, and by the destructor.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "managercenter.h"
#include "managers/record_manage.h"
#include "managers/task_record.h"
#include "net/command_request.h"

// What Notify tells the host.
enum VQTaskNotifyKind : int {
  kTaskList = 0,
  kTaskOne = 1,
  kTaskSecondList = 2,
  kTaskDeleted = 3,
  kTaskRun = 4,
  kTaskEnd = 5,
  kTaskSet = 6,
  kTaskAdded = 7,
};

// The request codes of a task manager; -1 for a request it does not have.
struct VQTaskCodes {
  int list;
  int one;
  int add;
  int run;
  int end;
  int pause;
  int play;
  int update;  // also the terminal request
  int remove;
};

// The codes of a kind whose requests run from `first` without pause and play.
constexpr VQTaskCodes SevenTaskCodes(int first) {
  return {first, first + 1, first + 2, first + 3, first + 4, -1, -1, first + 5, first + 6};
}

// One task manager's row: what tells it from the others.
struct VQTaskRow {
  int kind;  // written into a task's type by the add and update requests
  VQTaskCodes codes;
  const char* listData;
  const char* taskData;  // also the tag of its DELETE pushes and the Data of its SET pushes
  const char* terminalData;
  const char* listElement;
  const xml::RecordDesc* task;  // the task element read from replies and pushes
  int listRoot;                 // VQMsgCheckType of the list element
  int taskRoot;
  int deleteRoot;
  // The task element of the add, update and terminal request bodies, when it is not the
  // one read.
  const xml::RecordDesc* writtenTask = nullptr;
};

class VQTaskBaseManage : public VQRecordManage<QWLTask, VQTaskListCallback, VQTaskCallback> {
 public:
  ~VQTaskBaseManage() override;

  // Each non-null callback replaces the stored one; null keeps it.
  void SetCallbacks(VQTaskListCallback list, VQDeletedItemCallback deleted, VQTaskResultCallback run,
                    VQTaskResultCallback end, VQTaskCallback set, VQTaskCallback added, VQTaskCallback one,
                    VQTaskListCallback secondList);

  const VQTaskRow& Row() const { return row_; }
  // The kind the add and update requests write into a task's type: the row's, until a
  // derived manager sets another.
  int Kind() const { return kind_.load(); }

  // The requests. Those with a body give an empty text for a null task and for a task
  // whose lists cannot be written whole (xml::ListsFit). The add request
  // sets the host's task's type to the kind, its id and exe to 0 and a pn of 0 to 1; the
  // update request sets type and pn alike; the terminal request changes nothing.
  std::string BuildGetTaskListRequest(int cseq) const;
  std::string BuildGetTaskRequest(int cseq) const;  // carries no id
  std::string BuildAddTaskRequest(QWLTask* task, int cseq) const;
  std::string BuildRunTaskRequest(int id, int cseq) const;
  std::string BuildEndTaskRequest(int id, int cseq) const;
  std::string BuildPauseTaskRequest(int id, int cseq) const;
  std::string BuildPlayTaskRequest(int id, int cseq) const;
  // The update request of a task of the kind given, whatever the manager's kind is now.
  std::string BuildUpdateTaskRequestOfKind(QWLTask* task, int kind, int cseq) const;
  std::string BuildUpdateTaskRequest(QWLTask* task, int cseq) const;
  std::string BuildSetTaskTerminalRequest(const QWLTask* task, int cseq) const;
  std::string BuildDeleteTaskRequest(int id, int cseq) const;
  // The body of the add, update and terminal requests; empty for a null task and for
  // one whose lists do not fit.
  std::string BuildTaskBody(const QWLTask* task) const;

  // The scalar members of the last single task read from a reply or a push (its arrays
  // null); a new task before any.
  QWLTask GetLastTask() const;

  // Maps an owned code to its notification and calls Notify(kind, ok); false for any other
  // code (for the play task's pause and play too).
  virtual bool OnTaskResult(int code, bool ok);
  // Nothing when ok is false; otherwise tells the host what `kind` says, signals the reply
  // slot and gives true. The lists it tells are copies of the cache, (null, 0) while it is
  // empty; the single tasks are the last task.
  bool Notify(VQTaskNotifyKind kind, bool ok);
  // Whether `code` lies in this manager's range of codes.
  bool IsMyMessage(int code) const;
  // Whether the body's root is this manager's single task, task list or deletion.
  bool IsTaskMessage(const VQReceived& body) const { return body.root == row_.taskRoot; }
  bool IsTaskListMessage(const VQReceived& body) const { return body.root == row_.listRoot; }
  bool IsDeleteTaskMessage(const VQReceived& body) const { return body.root == row_.deleteRoot; }

  // The list element's tasks (every child element), in document order.
  xml::RecordArray<QWLTask> ParseTaskList(const TiXmlDocument& doc);
  // The first top-level task element and every element after it, each read in turn into
  // one new task (each replacing the one before), the last task updated after each; null
  // without a task element.
  std::unique_ptr<xml::OwnedRecord<QWLTask>> ParseTask(const TiXmlDocument& doc);

  // --- For maintainers; nothing in the library calls these ---
  // A copy of each task of `cache` in order, each with arrays of its own, freed with the
  // array; an array never made for a null cache.
  static xml::RecordArray<QWLTask> TaskListToArray(const std::vector<QWLTask>* cache);
  // Frees what each task of `cache` owns and empties it; null is ignored.
  static void ClearTaskList(std::vector<QWLTask>* cache);
  // For the first top-level task element and every element after it: the cached task of
  // its id takes the element's "exe" and "btime", those it carries, and moves to the end of
  // the cache. An element without an id, or of an id the cache does not hold, changes
  // nothing. -1 when the document has no task element, else 0.
  int UpdateCachedTask(const TiXmlDocument& doc);
  // tasks::CompareTasks of the manager's working task, a new task until this takes the id
  // of the first task compared with it.
  int CompareTasks(const QWLTask& task) { return tasks::CompareTasks(working_, task); }

  void OnResponse(int code, const VQReceived& reply) override;
  void OnPush(const VQReceived& push) override;
  // The reply to a request of an owned code: no callback.
  void OnError(int code) override { OnTaskResult(code, false); }

 protected:
  explicit VQTaskBaseManage(const VQTaskRow& row);

  // Appends a copy of `task`, with arrays of its own, to the cache.
  void CacheTask(const QWLTask& task);
  // For a manager whose kind follows the task the host gave it.
  void SetKind(int kind) { kind_.store(kind); }

 private:
  // The first top-level task element of `doc`, null without one.
  const TiXmlElement* FirstTaskElement(const TiXmlDocument& doc) const;
  // The list callback `list` with a copy of the cache, when it is set.
  void TellCache(VQTaskListCallback list) const;
  // A request with the task's Data and Mission = id, or Mission and the operation's Data.
  std::string BuildMissionRequest(void (VQCommandRequest::*start)(), int id, int cseq) const;
  std::string BuildMissionOperation(const char* operation, int id, int cseq) const;
  void KeepLastTask(const QWLTask& task);
  void TellTask(VQCallbackSlot<VQTaskCallback>& slot, const QWLTask* task) const;
  void TellLastTask(VQCallbackSlot<VQTaskCallback>& slot) const;

  const VQTaskRow& row_;
  std::atomic<int> kind_;  // set by host threads, read by the builders
  VQCallbackSlot<VQTaskResultCallback> run_{nullptr};
  VQCallbackSlot<VQTaskResultCallback> end_{nullptr};
  VQCallbackSlot<VQTaskCallback> set_{nullptr};
  VQCallbackSlot<VQTaskCallback> added_{nullptr};
  VQCallbackSlot<VQTaskListCallback> secondList_{nullptr};
  mutable std::mutex lastTaskMutex_;  // the last task is read by host threads
  QWLTask lastTask_;
  QWLTask working_;
  std::vector<QWLTask> cache_;  // run thread only
};
