// Request methods of the client task (table position 24): the update and end of the
// host's client task, the help-request ("seek") exchange, and the host's controls of the
// running file stream, which send no request.
#include "center/manage_center.h"
#include "managers/record_xml.h"
#include "managers/task_record.h"
#include "media/client_task_mgr.h"

namespace {

using ClientTasks = VQClientTaskMgr;
constexpr int kAt = VQClientTaskMgr::kTableIndex;

constexpr int kUpdateCode = 168;
constexpr int kEndCode = 169;
constexpr int kSeekOkCode = 171;
constexpr int kSeekCode = 172;  // the cancel and the call for help

// op(manager), or -1 without the manager.
template <class Op>
int OnClientTasks(const VQManagerTable& table, Op&& op) {
  ClientTasks* tasks = table.Get<ClientTasks>(kAt);
  return tasks ? op(*tasks) : -1;
}

}  // namespace

int VQManageCenter::UpdateClientTask(QWLTask* task) {
  ClientTasks* tasks = managers_.Get<ClientTasks>(kAt);
  // A task whose lists cannot be kept and written whole changes nothing, its file rows
  // included, which the server does not learn but the streams play.
  if (!tasks || !task || !xml::ListsFit(tasks::kTaskRecord, task)) return kSendNoRequest;
  tasks->SetServerHost(GetServerHost().c_str());
  tasks->SetClientTask(task);
  // The server learns the task without its file rows. They are left out of a copy, so
  // that the host's record never shows a changed file count, not even for a moment.
  QWLTask withoutFiles = *task;
  withoutFiles.files = nullptr;
  withoutFiles.file_count = 0;
  return RequestOn(
      tasks, kUpdateCode, WaitMode::kWaits,
      [&](ClientTasks& m, int cseq) {
        // Of the kind this task set, not the manager's kind of the moment, which another
        // host thread's client task may have set since.
        std::string text = m.BuildUpdateTaskRequestOfKind(&withoutFiles, task->type, cseq);
        // What the update writes into a task reaches the host's record as it would have.
        task->type = withoutFiles.type;
        task->pn = withoutFiles.pn;
        return text;
      },
      [&](ClientTasks&, const VQReplyCarried& reply) { task->id = reply.id; });
}

int VQManageCenter::EndClientTask(const QWLTask* task) {
  ClientTasks* tasks = managers_.Get<ClientTasks>(kAt);
  if (!tasks) return kSendNoRequest;
  tasks->StopSessions();  // whatever becomes of the request
  if (!task) return kSendNoRequest;
  return RequestOn(tasks, kEndCode, WaitMode::kWaits,
                   [&](ClientTasks& m, int cseq) { return m.BuildEndTaskRequest(task->id, cseq); },
                   [](ClientTasks&) {});
}

int VQManageCenter::SeekOk(int seekId) {
  return Request<ClientTasks>(kAt, kSeekOkCode, WaitMode::kWaits,
                              [&](ClientTasks& m, int cseq) { return m.SeekOk(cseq, seekId); });
}

int VQManageCenter::SeekCancel(int seekId) {
  return Request<ClientTasks>(
      kAt, kSeekCode, WaitMode::kWaits, [&](ClientTasks& m, int cseq) { return m.SeekCancel(cseq, seekId); },
      [&](ClientTasks& m) { m.DropSeekAction(seekId); });
}

int VQManageCenter::Call(int seekId) {
  return Request<ClientTasks>(kAt, kSeekCode, WaitMode::kWaits,
                              [&](ClientTasks& m, int cseq) { return m.Call(cseq, seekId); });
}

int VQManageCenter::PlayClientMedia() {
  return OnClientTasks(managers_, [](ClientTasks& m) { return m.PlayClientMedia(); });
}

int VQManageCenter::SuspendClientMedia() {
  return OnClientTasks(managers_, [](ClientTasks& m) { return m.SuspendClientMedia(); });
}

int VQManageCenter::PlayClientMediaNext() {
  return OnClientTasks(managers_, [](ClientTasks& m) { return m.PlayClientMediaNext(); });
}

int VQManageCenter::PlayClientMediaPrev() {
  return OnClientTasks(managers_, [](ClientTasks& m) { return m.PlayClientMediaPrev(); });
}

int VQManageCenter::PlayClientMediaFileID(int index) {
  return OnClientTasks(managers_, [&](ClientTasks& m) { return m.PlayClientMediaFileID(index); });
}

int VQManageCenter::PlayClientMediaFile(const char* path) {
  return OnClientTasks(managers_, [&](ClientTasks& m) { return m.PlayClientMediaFile(path); });
}

int VQManageCenter::SendClientCaptureData(const char* data, int len) {
  return OnClientTasks(managers_, [&](ClientTasks& m) { return m.SendMedia(data, len); });
}

int VQManageCenter::SendClientBroadcastData(const char* data, int len) { return SendClientCaptureData(data, len); }
