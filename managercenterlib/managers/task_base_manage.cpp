#include "managers/task_base_manage.h"

#include <algorithm>
#include <initializer_list>

#include "net/mgr_msg.h"
#include "xml/xml_util.h"

namespace {

// The fixed reply codes that call back, the play task's and the client task's.
bool Among(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}
constexpr int kListReply = 11, kClientListReply = 167;
constexpr int kOneReply = 12;
constexpr int kAddedReply = 13;
constexpr int kRunReply = 14, kClientRunReply = 168;
constexpr int kEndReply = 15, kClientEndReply = 169;
constexpr int kSetReply = 18, kClientSetReply = 170;

constexpr char kPauseData[] = "Pause";
constexpr char kPlayData[] = "Play";

// The add and update requests make a task of the manager's kind, with at least one pn.
void MakeOfKind(QWLTask& task, int kind) {
  task.type = kind;
  if (task.pn == 0) task.pn = 1;
}

}  // namespace

VQTaskBaseManage::VQTaskBaseManage(const VQTaskRow& row) : VQRecordManage(*row.task), row_(row), kind_(row.kind) {
  tasks::InitTask(lastTask_);
  tasks::InitTask(working_);
  std::vector<int> codes;
  for (int code : {row.codes.list, row.codes.one, row.codes.add, row.codes.run, row.codes.end, row.codes.pause,
                   row.codes.play, row.codes.update, row.codes.remove})
    if (code >= 0) codes.push_back(code);
  SetOwnedCodes(codes.data(), static_cast<int>(codes.size()));
  SetPushDataNames({row.taskData});
  SetTag(row.taskData);
}

VQTaskBaseManage::~VQTaskBaseManage() {
  ClearTaskList(&cache_);
  tasks::FreeTaskMembers(&working_);
}

void VQTaskBaseManage::SetCallbacks(VQTaskListCallback list, VQDeletedItemCallback deleted, VQTaskResultCallback run,
                                    VQTaskResultCallback end, VQTaskCallback set, VQTaskCallback added,
                                    VQTaskCallback one, VQTaskListCallback secondList) {
  VQRecordManage::SetCallbacks(list, deleted, one);
  KeepUnlessNull(run_, run);
  KeepUnlessNull(end_, end);
  KeepUnlessNull(set_, set);
  KeepUnlessNull(added_, added);
  KeepUnlessNull(secondList_, secondList);
}

std::string VQTaskBaseManage::BuildGetTaskListRequest(int cseq) const { return BuildGet(cseq, row_.listData); }

std::string VQTaskBaseManage::BuildGetTaskRequest(int cseq) const { return BuildGet(cseq, row_.taskData); }

std::string VQTaskBaseManage::BuildAddTaskRequest(QWLTask* task, int cseq) const {
  if (!task) return {};
  MakeOfKind(*task, Kind());
  task->id = 0;
  task->exe = 0;
  return BuildAddBody(cseq, row_.taskData, BuildTaskBody(task));
}

std::string VQTaskBaseManage::BuildMissionRequest(void (VQCommandRequest::*start)(), int id, int cseq) const {
  VQCommandRequest request;
  (request.*start)();
  request.AddCSeq(cseq);
  request.AddData(row_.taskData);
  request.AddMissionNumber(id);
  request.EndHeaders();
  return request.TakeRequest();
}

std::string VQTaskBaseManage::BuildMissionOperation(const char* operation, int id, int cseq) const {
  VQCommandRequest request;
  request.StartSet();
  request.AddCSeq(cseq);
  request.AddMissionNumber(id);
  request.AddData(operation);
  request.EndHeaders();
  return request.TakeRequest();
}

std::string VQTaskBaseManage::BuildRunTaskRequest(int id, int cseq) const {
  return BuildMissionRequest(&VQCommandRequest::StartRun, id, cseq);
}

std::string VQTaskBaseManage::BuildEndTaskRequest(int id, int cseq) const {
  return BuildMissionRequest(&VQCommandRequest::StartEnd, id, cseq);
}

std::string VQTaskBaseManage::BuildPauseTaskRequest(int id, int cseq) const {
  return BuildMissionOperation(kPauseData, id, cseq);
}

std::string VQTaskBaseManage::BuildPlayTaskRequest(int id, int cseq) const {
  return BuildMissionOperation(kPlayData, id, cseq);
}

std::string VQTaskBaseManage::BuildUpdateTaskRequest(QWLTask* task, int cseq) const {
  return BuildUpdateTaskRequestOfKind(task, Kind(), cseq);
}

std::string VQTaskBaseManage::BuildUpdateTaskRequestOfKind(QWLTask* task, int kind, int cseq) const {
  if (!task) return {};
  MakeOfKind(*task, kind);
  return BuildSetBody(cseq, row_.taskData, BuildTaskBody(task));
}

std::string VQTaskBaseManage::BuildSetTaskTerminalRequest(const QWLTask* task, int cseq) const {
  if (!task) return {};
  return BuildSetBody(cseq, row_.terminalData, BuildTaskBody(task));
}

std::string VQTaskBaseManage::BuildDeleteTaskRequest(int id, int cseq) const {
  return BuildDeleteByData(cseq, row_.taskData, id);
}

std::string VQTaskBaseManage::BuildTaskBody(const QWLTask* task) const {
  return tasks::BuildTaskBody(row_.writtenTask ? *row_.writtenTask : *row_.task, task);
}

QWLTask VQTaskBaseManage::GetLastTask() const {
  std::lock_guard<std::mutex> hold(lastTaskMutex_);
  return lastTask_;
}

void VQTaskBaseManage::KeepLastTask(const QWLTask& task) {
  std::lock_guard<std::mutex> hold(lastTaskMutex_);
  lastTask_ = tasks::ScalarsOf(task);
}

bool VQTaskBaseManage::IsMyMessage(int code) const {
  const VQTaskCodes& c = row_.codes;
  return code >= c.list && code <= c.remove;
}

bool VQTaskBaseManage::OnTaskResult(int code, bool ok) {
  const VQTaskCodes& c = row_.codes;
  if (code < 0) return false;
  if (code == c.list) return Notify(kTaskList, ok);
  if (code == c.one) return Notify(kTaskOne, ok);
  if (code == c.add) return Notify(kTaskAdded, ok);
  if (code == c.run) return Notify(kTaskRun, ok);
  if (code == c.end) return Notify(kTaskEnd, ok);
  if (code == c.update) return Notify(kTaskSet, ok);
  if (code == c.remove) return Notify(kTaskDeleted, ok);
  return false;
}

void VQTaskBaseManage::TellTask(VQCallbackSlot<VQTaskCallback>& slot, const QWLTask* task) const {
  if (VQTaskCallback callback = slot.load()) callback(task);
}

void VQTaskBaseManage::TellLastTask(VQCallbackSlot<VQTaskCallback>& slot) const {
  const QWLTask last = GetLastTask();
  TellTask(slot, &last);
}

bool VQTaskBaseManage::Notify(VQTaskNotifyKind kind, bool ok) {
  if (!ok) return false;
  switch (kind) {
    case kTaskList: TellCache(GetListCallback()); break;
    case kTaskSecondList: TellCache(secondList_.load()); break;
    case kTaskOne: {
      const QWLTask last = GetLastTask();
      TellRecord(last);
      break;
    }
    case kTaskSet: TellLastTask(set_); break;
    case kTaskAdded: TellLastTask(added_); break;
    case kTaskRun:
      if (VQTaskResultCallback run = run_.load()) run(1);
      break;
    case kTaskEnd:
      if (VQTaskResultCallback end = end_.load()) end(1);
      break;
    case kTaskDeleted: break;
  }
  ReplyArrived();
  return true;
}

void VQTaskBaseManage::TellCache(VQTaskListCallback list) const {
  if (!list) return;
  xml::RecordArray<QWLTask> copies = TaskListToArray(&cache_);
  list(copies.size() > 0 ? copies.data() : nullptr, copies.size());
}

xml::RecordArray<QWLTask> VQTaskBaseManage::TaskListToArray(const std::vector<QWLTask>* cache) {
  return xml::CopyRows(tasks::kTaskRecord, cache);
}

void VQTaskBaseManage::ClearTaskList(std::vector<QWLTask>* cache) {
  if (!cache) return;
  for (QWLTask& task : *cache) tasks::FreeTaskMembers(&task);
  cache->clear();
}

void VQTaskBaseManage::CacheTask(const QWLTask& task) {
  cache_.emplace_back();
  tasks::InitTask(cache_.back());
  tasks::CopyTask(&cache_.back(), &task);
}

int VQTaskBaseManage::UpdateCachedTask(const TiXmlDocument& doc) {
  const TiXmlElement* element = FirstTaskElement(doc);
  if (!element) return -1;
  for (; element; element = element->NextSiblingElement()) {
    int id = 0;
    if (!xml::ReadInt(element, "id", id)) continue;
    const auto cached =
        std::find_if(cache_.begin(), cache_.end(), [id](const QWLTask& task) { return task.id == id; });
    if (cached == cache_.end()) continue;
    tasks::ReadTaskProgress(element, *cached);
    std::rotate(cached, cached + 1, cache_.end());
  }
  return 0;
}

const TiXmlElement* VQTaskBaseManage::FirstTaskElement(const TiXmlDocument& doc) const {
  const TiXmlNode* node = xml::TopLevel(doc, row_.task->element);
  return node ? node->ToElement() : nullptr;
}

xml::RecordArray<QWLTask> VQTaskBaseManage::ParseTaskList(const TiXmlDocument& doc) {
  return ReadList(doc, row_.listElement);
}

std::unique_ptr<xml::OwnedRecord<QWLTask>> VQTaskBaseManage::ParseTask(const TiXmlDocument& doc) {
  const TiXmlElement* element = FirstTaskElement(doc);
  if (!element) return nullptr;
  auto task = std::make_unique<xml::OwnedRecord<QWLTask>>(*row_.task);
  for (; element; element = element->NextSiblingElement()) {
    task->ReadFrom(element);
    KeepLastTask(task->Get());
  }
  return task;
}

void VQTaskBaseManage::OnResponse(int code, const VQReceived& reply) {
  if (!IsMyMessage(code)) return;
  xml::RecordArray<QWLTask> list;
  std::unique_ptr<xml::OwnedRecord<QWLTask>> task;
  if (IsTaskListMessage(reply)) {
    list = ParseTaskList(reply.doc);
  } else if (IsTaskMessage(reply)) {
    task = ParseTask(reply.doc);
  }
  const QWLTask* parsed = task ? &task->Get() : nullptr;
  // The id the centre writes back is this reply's own, whatever pushes or other replies
  // follow.
  if (code == row_.codes.add || code == row_.codes.update) {
    const int id = parsed ? parsed->id : 0;
    VQMgrMsg::GetInstance()->SetReplyId(id);
  }

  if (Among(code, {kListReply, kClientListReply})) {
    TellList(std::move(list));
  } else if (code == kOneReply) {
    if (parsed) TellRecord(*parsed);
  } else if (code == kAddedReply) {
    TellTask(added_, parsed);
  } else if (Among(code, {kRunReply, kClientRunReply})) {
    if (VQTaskResultCallback run = run_.load()) run(1);
  } else if (Among(code, {kEndReply, kClientEndReply})) {
    if (VQTaskResultCallback end = end_.load()) end(1);
  } else if (Among(code, {kSetReply, kClientSetReply})) {
    if (parsed) TellTask(set_, parsed);
  }
  ReplyArrived();
}

void VQTaskBaseManage::OnPush(const VQReceived& push) {
  if (push.data != row_.taskData) return;
  const std::unique_ptr<xml::OwnedRecord<QWLTask>> task = ParseTask(push.doc);
  TellTask(set_, task ? &task->Get() : nullptr);
}
