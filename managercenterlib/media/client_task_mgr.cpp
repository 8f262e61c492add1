#include "media/client_task_mgr.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/ima_adpcm.h"
#include "managers/msg_check.h"
#include "managers/task_record.h"
#include "media/client_fec.h"
#include "media/media_socket.h"
#include "media/media_target.h"
#include "media/play_session.h"
#include "media/session.h"
#include "media/stream_push.h"
#include "net/vq_mutex.h"
#include "xml/xml_util.h"

namespace {

// The client task's codes: 167 its list, 168 the update and 169 the end of the client
// task, 170 a pushed task, 171 a seek accepted, 172 a seek cancelled and the call for
// help, 173 the deletion. The seek codes stand where this kind has no request of its own.
constexpr VQTaskCodes kClientCodes = {167, 170, -1, 171, 169, 172, -1, 168, 173};

constexpr char kClientTaskData[] = "ClientTask";
constexpr char kSeekData[] = "Seek";
constexpr char kBroadcastData[] = "BROADCAST";
constexpr char kCaptureData[] = "CAPTURE";

using SocketSlot = std::atomic<VQUdpSocket*>;

// Tells the session in the slot to end (its thread deletes it) and empties the slot.
void EndSession(VQSession*& slot) {
  if (!slot) return;
  slot->Stop();
  slot = nullptr;
}

// The stream's TCP socket when the push asked for TCP, its UDP socket otherwise.
VQUdpSocket* Chosen(bool tcp, VQTcpSocket& tcpSocket, VQUdpSocket& udpSocket) {
  return tcp ? &tcpSocket : &udpSocket;
}

void CloseSlot(SocketSlot& slot) {
  if (VQUdpSocket* socket = slot.exchange(nullptr)) socket->Close();
}

// SendUnit's result when the unit did not go whole on a TCP stream, which closed for it.
constexpr int kUnitTore = -2;

// One unit on the stream's socket: the upload header and the frame on UDP, the frame
// alone on TCP. -1 for no data or a length that one datagram cannot carry.
int SendUnit(VQUdpSocket* socket, const char* data, int len, bool reportShortSend) {
  if (!data || len <= 0) return -1;
  if (!socket) return 0;
  if (socket->IsTcp()) {
    const int sent = socket->Send(data, len);
    if (sent == len) return 0;
    if (reportShortSend) std::printf("(%d, %d) ", len, sent);
    return socket->Torn() ? kUnitTore : 0;
  }
  if (len > kMaxUdpFrameBytes) return -1;
  std::vector<char> unit(static_cast<size_t>(len) + kUploadHeaderBytes, 0);
  std::memcpy(unit.data() + kUploadHeaderBytes, data, static_cast<size_t>(len));
  const int size = static_cast<int>(unit.size());
  const int sent = socket->Send(unit.data(), size);
  if (reportShortSend && sent != size) std::printf("(%d, %d) ", size, sent);
  return 0;
}

}  // namespace

// kind, codes, list Data, task Data, terminal Data, list element, task element, and the
// roots of the list, the task and the deletion: those of the play tasks.
const VQTaskRow VQClientTaskMgr::kRow = {
    kVQClientTaskLive, kClientCodes, "ClientTaskList", kClientTaskData, "TaskTerminal", "TaskList",
    &tasks::kTaskRecord, kVQMsgTaskList, kVQMsgTask, kVQMsgDeletePlayTask};

// What the manager's session threads call lives here, shared by the manager and those
// threads: a thread that outlasts the manager (in a host callback that has not returned)
// keeps it until it leaves.
struct VQClientTaskMgr::State : VQSessionOwner, std::enable_shared_from_this<VQClientTaskMgr::State> {
  State(VQClientTaskMgr* self, std::function<std::string()> host) : self(self), connectionHost(std::move(host)) {
    tasks::InitTask(clientTask);
    tasks::InitTask(captureTask);
  }
  ~State() {
    tasks::FreeTaskMembers(&clientTask);
    tasks::FreeTaskMembers(&captureTask);
  }

  int HandleClientTask(const VQReceived& push);
  int HandleCapture(const VQReceived& push);
  int HandleBroadcast(const VQReceived& push);
  int HandleSeek(const VQReceived& push);

  void RefreshServerHost();
  // False when the session could not start (the host is to hear event 4 once the lock
  // is released).
  bool StartSession(int port, VQSession*& slot, MediaTarget& address, QWLTask& task, SocketSlot& socket);
  void StopSession(VQSession*& slot, SocketSlot& socket);
  int SendOnStream(SocketSlot& socket, VQSession*& slot, const char* data, int len, bool reportShortSend);
  void StopSessions();
  void StopLiveSession();
  void StartPlaySession(int port, int sampleRate);
  void StopPlaySession();
  template <class Control>
  int OnFileSession(Control control);

  // The session threads' calls.
  int SendMedia(const char* data, int len) override {
    if (refuseSessionFrames.load()) return -1;
    return SendOnStream(fileSocket, fileSession, data, len, true);
  }
  int SendLiveMedia(const char* data, int len) override {
    return SendOnStream(liveSocket, liveSession, data, len, false);
  }
  void NotifyMediaIndex(int index) override;
  void ResetFecEncoder(uint16_t packetSize, uint32_t /*totalBytes*/) override { fec.Reset(packetSize); }

  void TellIndex(int index) const {
    if (VQClientMediaIndexCallback callback = mediaIndex.load()) callback(index);
  }
  void TellState(VQClientTaskEvent event) const {
    if (VQClientTaskStateCallback callback = taskState.load()) callback(event);
  }
  // What a stream push did: event 4 first when its session could not start, then 0 for
  // a start, 1 for a stop. With no lock held.
  void TellStart(bool start, bool started) const {
    if (!started) TellState(kVQClientTaskStartFailed);
    TellState(start ? kVQClientTaskStarted : kVQClientTaskStopped);
  }
  void TellSeek(VQClientTaskEvent event, int id) const {
    if (id <= 0) return;
    if (VQClientSeekCallback callback = seek.load()) callback(event, id);
  }

  VQClientTaskMgr* self;
  std::function<std::string()> connectionHost;
  MediaTarget fileAddress;
  MediaTarget liveAddress;
  VQClientFec fec;  // its own UDP socket; sends to the file stream's address
  VQTcpSocket fileTcp;
  VQTcpSocket liveTcp;
  VQUdpSocket fileUdp;
  VQUdpSocket liveUdp;
  SocketSlot fileSocket{nullptr};
  SocketSlot liveSocket{nullptr};
  char serverHost[128] = {};
  VQStreamTarget broadcastTarget;
  VQStreamTarget clientTarget;
  VQSession* liveSession = nullptr;  // owned by its thread once started
  VQSession* fileSession = nullptr;
  std::unique_ptr<VQPlaySession> playSession;
  VQSessionTracker tracker;
  std::atomic<bool> refuseSessionFrames{false};
  mutable VQMutex lock;
  std::string lastSeekState;
  int lastSeekId = 0;
  bool liveFlag = false;  // the live slot holds the session that a "ClientTask" started
  VQSeekActions seekActions;
  QWLTask clientTask;
  QWLTask captureTask;
  std::atomic<VQClientTaskStateCallback> taskState{nullptr};
  std::atomic<VQClientMediaIndexCallback> mediaIndex{nullptr};
  std::atomic<VQClientSeekCallback> seek{nullptr};
  std::atomic<VQClientLiveAudioCallback> liveAudio{nullptr};
};

VQClientTaskMgr::VQClientTaskMgr(std::function<std::string()> serverHost)
    : VQTaskBaseManage(kRow), state_(std::make_shared<State>(this, std::move(serverHost))) {
  SetPushDataNames({kClientTaskData, kSeekData, kBroadcastData, kCaptureData});
}

VQClientTaskMgr::~VQClientTaskMgr() {
  State& s = *state_;
  // The host hears nothing more of this manager, also from a session thread that is
  // still on its way out.
  s.taskState = nullptr;
  s.mediaIndex = nullptr;
  s.seek = nullptr;
  s.liveAudio = nullptr;
  s.StopSessions();
  s.StopPlaySession();
  s.StopSession(s.liveSession, s.liveSocket);
  // Each stopped thread leaves within its turn; one inside the host's media index
  // callback is not waited for and holds the state until it has left.
  s.tracker.WaitUntilOnlyHostCallbacksRun();
}

// --- host side ---

void VQClientTaskMgr::SetServerHost(const char* host) {
  VQAutoLock hold(&state_->lock);
  xml::CopyBounded(state_->serverHost, host);
}

void VQClientTaskMgr::SetClientTask(const QWLTask* task) {
  if (!task) return;
  VQAutoLock hold(&state_->lock);
  tasks::CopyTask(&state_->clientTask, task);
  SetKind(task->type);
}

void VQClientTaskMgr::StopSessions() { state_->StopSessions(); }

namespace {

// The media indexes that a host control raises on this thread while it holds the
// file session; they reach the host once the session is let go.
thread_local std::vector<int>* t_heldIndexes = nullptr;

}  // namespace

void VQClientTaskMgr::State::NotifyMediaIndex(int index) {
  if (t_heldIndexes)
    t_heldIndexes->push_back(index);
  else
    TellIndex(index);
}

// The control runs under the session's own lock only: a step may try every file of the
// task, and meanwhile the run thread may stop or replace the session (which ends the
// walk before its next file) without waiting for it.
template <class Control>
int VQClientTaskMgr::State::OnFileSession(Control control) {
  VQSession* session = nullptr;
  {
    VQAutoLock hold(&lock);
    session = fileSession;
    if (session) session->HoldForHost();
  }
  if (!session) return -1;
  std::vector<int> raised;
  int result = -1;
  {
    // Let go on every path, a throw included: the session's thread deletes the session
    // only once no hold is left.
    struct HostHold {
      VQSession& session;
      std::vector<int>* outer;
      ~HostHold() {
        t_heldIndexes = outer;
        session.ReleaseForHost();
      }
    } hold{*session, t_heldIndexes};
    t_heldIndexes = &raised;
    result = control(*session);
  }
  for (int index : raised) TellIndex(index);
  return result;
}

int VQClientTaskMgr::PlayClientMedia() {
  return state_->OnFileSession([](VQSession& s) { return s.Resume(); });
}

int VQClientTaskMgr::PlayClientMediaFileID(int index) {
  return state_->OnFileSession([index](VQSession& s) { return s.PlayIndex(index); });
}

int VQClientTaskMgr::PlayClientMediaFile(const char* path) {
  // A longer path is refused, not cut: what its first characters name is another file.
  if (path && strnlen(path, VQSession::kMaxPathChars + 1) > VQSession::kMaxPathChars) return -1;
  return state_->OnFileSession([path](VQSession& s) { return s.PlayFile(path); });
}

int VQClientTaskMgr::SuspendClientMedia() {
  return state_->OnFileSession([](VQSession& s) { return s.Pause(); });
}

int VQClientTaskMgr::PlayClientMediaNext() {
  return state_->OnFileSession([](VQSession& s) { return s.PlayNext(); });
}

int VQClientTaskMgr::PlayClientMediaPrev() {
  return state_->OnFileSession([](VQSession& s) { return s.PlayPrevious(); });
}

std::string VQClientTaskMgr::SeekOk(int cseq, int seekId) {
  VQAutoLock hold(&state_->lock);
  if (!state_->seekActions.Find(seekId)) return {};
  return BuildSeekRequest(cseq, "HelpOk", seekId);
}

std::string VQClientTaskMgr::SeekCancel(int cseq, int seekId) {
  VQAutoLock hold(&state_->lock);
  const VQClientSeekAction* action = state_->seekActions.Find(seekId);
  if (!action || action->id <= 0) return {};
  return BuildSeekRequest(cseq, "HelpCancel", seekId);
}

std::string VQClientTaskMgr::Call(int cseq, int seekId) {
  VQAutoLock hold(&state_->lock);
  const VQClientSeekAction* action = state_->seekActions.Find(seekId);
  if (action && action->state == "HelpOk") return {};
  // A call that cannot be kept is not sent: its answer would find no action.
  if (!SetSeekAction(seekId, "Help")) return {};
  return BuildSeekRequest(cseq, "Help", seekId);
}

void VQClientTaskMgr::DropSeekAction(int seekId) { RemoveSeekAction(seekId); }

bool VQClientTaskMgr::SetSeekAction(int seekId, const std::string& state) {
  VQAutoLock hold(&state_->lock);
  return state_->seekActions.Set(seekId, state);
}

void VQClientTaskMgr::RemoveSeekAction(int seekId) {
  VQAutoLock hold(&state_->lock);
  state_->seekActions.Remove(seekId);
}

std::optional<VQClientSeekAction> VQClientTaskMgr::FindSeekAction(int seekId) const {
  VQAutoLock hold(&state_->lock);
  const VQClientSeekAction* action = state_->seekActions.Find(seekId);
  return action ? std::optional<VQClientSeekAction>(*action) : std::nullopt;
}

void VQClientTaskMgr::SetTaskStateCallback(VQClientTaskStateCallback callback) { state_->taskState = callback; }
void VQClientTaskMgr::SetMediaIndexCallback(VQClientMediaIndexCallback callback) { state_->mediaIndex = callback; }
void VQClientTaskMgr::SetSeekCallback(VQClientSeekCallback callback) { state_->seek = callback; }
void VQClientTaskMgr::SetLiveAudioCallback(VQClientLiveAudioCallback callback) { state_->liveAudio = callback; }

int VQClientTaskMgr::StreamTargetPort() const {
  VQAutoLock hold(&state_->lock);
  return state_->clientTarget.port;
}

void VQClientTaskMgr::SetFileStreamAddress(const char* host, int port) {
  VQAutoLock hold(&state_->lock);
  state_->fileAddress = {};
  ResolveMediaTarget(host, port, &state_->fileAddress);
  state_->fec.SetDestination(state_->fileAddress);
}

// --- session side ---

// The host's units (and a subclass's coded ones) are never refused; only session frames are.
int VQClientTaskMgr::SendMedia(const char* data, int len) {
  return state_->SendOnStream(state_->fileSocket, state_->fileSession, data, len, true);
}

int VQClientTaskMgr::SendLiveMedia(const char* data, int len) { return state_->SendLiveMedia(data, len); }

void VQClientTaskMgr::NotifyMediaIndex(int index) { state_->TellIndex(index); }

void VQClientTaskMgr::ResetFecEncoder(uint16_t packetSize, uint32_t totalBytes) {
  state_->ResetFecEncoder(packetSize, totalBytes);
}

int VQClientTaskMgr::SendFec(const char* data, int len) { return state_->fec.Send(data, len); }

bool VQClientTaskMgr::WaitForSessionsToEnd(int timeoutMs) { return state_->tracker.WaitUntilIdle(timeoutMs); }

void VQClientTaskMgr::RefuseSessionFrames() { state_->refuseSessionFrames = true; }

void VQClientTaskMgr::OnLiveAudio(const char* data, int len) {
  constexpr int kBlocksPerCall = 4;
  // Four blocks of PCM fill 4,040 of the buffer's 4,096 bytes.
  short pcm[2048];
  static_assert(sizeof pcm >= kBlocksPerCall * kImaAdpcmBlockPcmBytes, "four decoded blocks fit");
  VQClientLiveAudioCallback callback = state_->liveAudio.load();
  if (!callback || !data || len <= 0) return;
  const int blocks = len / kImaAdpcmBlockBytes;
  for (int first = 0; first < blocks; first += kBlocksPerCall) {
    const int count = std::min(kBlocksPerCall, blocks - first);
    for (int i = 0; i < count; ++i) {
      ImaAdpcmBlock block;
      std::memcpy(block.bytes, data + static_cast<size_t>(first + i) * kImaAdpcmBlockBytes, sizeof block.bytes);
      ImaAdpcmDecodeBlock(&block, pcm + i * kImaAdpcmBlockSamples);
    }
    callback(pcm, count * kImaAdpcmBlockPcmBytes);
  }
}

// --- run thread ---

void VQClientTaskMgr::OnPush(const VQReceived& push) {
  State& s = *state_;
  if (push.data == kClientTaskData) s.HandleClientTask(push);
  if (push.data == kSeekData) s.HandleSeek(push);
  if (push.data == kBroadcastData) s.HandleBroadcast(push);
  if (push.data == kCaptureData) s.HandleCapture(push);
}

bool VQClientTaskMgr::OnTaskResult(int code, bool ok) {
  // The client task's codes name no notification: an ok result signals the reply slot only.
  return Notify(static_cast<VQTaskNotifyKind>(code), ok);
}

// --- the state's work ---

void VQClientTaskMgr::State::RefreshServerHost() {
  if (connectionHost) xml::CopyBounded(serverHost, connectionHost().c_str());
}

int VQClientTaskMgr::State::HandleClientTask(const VQReceived& push) {
  const TiXmlElement* element = PushElement(push, kClientTaskData);
  if (!element) return -1;
  const bool tcp = WantsTcp(element);
  bool start = false;
  bool started = true;
  {
    VQAutoLock hold(&lock);
    ReadStreamTarget(element, clientTarget);
    RefreshServerHost();
    StopSessions();
    // Cleared only now, so that the stop above also ends a live session that the last
    // "ClientTask" started.
    liveFlag = false;
    start = clientTarget.port >= 1;
    if (start && clientTask.type == kVQClientTaskLive && clientTask.elm == 0) {
      fileSocket = nullptr;
      // The socket of a live session that this one replaces goes with it.
      VQUdpSocket* live = Chosen(tcp, liveTcp, liveUdp);
      VQUdpSocket* before = liveSocket.exchange(live);
      if (before && before != live) before->Close();
      liveFlag = true;
      started = StartSession(clientTarget.port, liveSession, liveAddress, clientTask, liveSocket);
    } else if (start) {
      fileSocket = Chosen(tcp, fileTcp, fileUdp);
      started = StartSession(clientTarget.port, fileSession, fileAddress, clientTask, fileSocket);
    }
  }
  TellStart(start, started);
  return 0;
}

int VQClientTaskMgr::State::HandleCapture(const VQReceived& push) {
  const TiXmlElement* element = PushElement(push, kCaptureData);
  if (!element) return -1;
  bool start = false;
  bool started = true;
  {
    VQAutoLock hold(&lock);
    ReadStreamTarget(element, clientTarget);
    liveSocket = Chosen(WantsTcp(element), liveTcp, liveUdp);
    RefreshServerHost();
    // A capture start replaces, and a capture stop ends, what a live client task ran in
    // the live slot; from now on a "ClientTask" push leaves that slot alone.
    liveFlag = false;
    start = clientTarget.port >= 1;
    if (start) {
      // Always the microphone: a live task without loopback, no files.
      captureTask.type = kVQClientTaskLive;
      captureTask.elm = 0;
      captureTask.sample = static_cast<uint16_t>(clientTarget.sampleRate & 0xFFFF);
      captureTask.file_count = 0;
      StopLiveSession();
      started = StartSession(clientTarget.port, liveSession, liveAddress, captureTask, liveSocket);
    } else {
      StopSession(liveSession, liveSocket);
    }
  }
  TellStart(start, started);
  return 0;
}

int VQClientTaskMgr::State::HandleBroadcast(const VQReceived& push) {
  const TiXmlElement* element = PushElement(push, kBroadcastData);
  if (!element) return -1;
  bool start = false;
  {
    VQAutoLock hold(&lock);
    ReadStreamTarget(element, broadcastTarget);
    RefreshServerHost();
    start = broadcastTarget.port >= 1;
    if (start)
      StartPlaySession(broadcastTarget.port, broadcastTarget.sampleRate);
    else
      StopPlaySession();
  }
  TellState(start ? kVQClientTaskPlayerStarted : kVQClientTaskPlayerStopped);
  return 0;
}

int VQClientTaskMgr::State::HandleSeek(const VQReceived& push) {
  const TiXmlElement* element = PushElement(push, kSeekData);
  if (!element) return -1;
  // The seek callback runs once the lock is released, so that it may wait for a thread
  // that calls the controls.
  std::optional<VQClientTaskEvent> event;
  int id = 0;
  {
    VQAutoLock hold(&lock);
    lastSeekId = 0;
    if (const char* data = xml::AttributeText(element, "Data")) lastSeekState = data;
    xml::ReadInt(element, "Id", lastSeekId);
    id = lastSeekId;
    if (lastSeekState == "Helped" || lastSeekState == "HelpOk") {
      self->SetSeekAction(id, lastSeekState);
      event = lastSeekState == "Helped" ? kVQClientSeekHelped : kVQClientSeekHelpOk;
    } else if (lastSeekState == "HelpCancel" || lastSeekState == "HelpDone") {
      self->RemoveSeekAction(id);
      event = lastSeekState == "HelpCancel" ? kVQClientSeekHelpCancel : kVQClientSeekHelpDone;
      lastSeekId = 0;
    }
  }
  if (event) TellSeek(*event, id);
  return 0;
}

bool VQClientTaskMgr::State::StartSession(int port, VQSession*& slot, MediaTarget& address, QWLTask& task,
                                          SocketSlot& socket) {
  VQAutoLock hold(&lock);
  // An unresolvable host leaves the zero address, to which nothing is sent.
  address = {};
  ResolveMediaTarget(serverHost, port, &address);
  if (&address == &fileAddress) fec.SetDestination(address);
  if (VQUdpSocket* target = socket.load()) target->Open(serverHost, port);
  // A session still in the slot ends before another takes its place.
  EndSession(slot);
  auto session = std::make_unique<YVFileSession>(this, &tracker, shared_from_this());
  if (session->Start(&task) != 0 || !session->StartThread()) {
    // The session never ran a thread: it goes here, and its stream closes.
    clientTarget.port = 0;
    CloseSlot(socket);
    return false;
  }
  slot = session.release();  // its thread deletes it once stopped
  return true;
}

void VQClientTaskMgr::State::StopSession(VQSession*& slot, SocketSlot& socket) {
  VQAutoLock hold(&lock);
  if (!slot) return;
  clientTarget.port = 0;
  CloseSlot(socket);
  EndSession(slot);
}

// A unit that tore its TCP stream ends the stream and its session, as a stop does, and the
// host hears of it; -1. Runs on the sending thread (a session's or the host's), which
// holds no session lock. When the stream was stopped or started again meanwhile, the
// mark is gone and nothing else ends.
int VQClientTaskMgr::State::SendOnStream(SocketSlot& socket, VQSession*& slot, const char* data, int len,
                                         bool reportShortSend) {
  const int result = SendUnit(socket.load(), data, len, reportShortSend);
  if (result != kUnitTore) return result;
  bool ended = false;
  {
    VQAutoLock hold(&lock);
    VQUdpSocket* torn = socket.load();
    if (torn && torn->Torn()) {
      StopSession(slot, socket);
      CloseSlot(socket);
      ended = true;
    }
  }
  if (ended) TellState(kVQClientTaskStopped);
  return -1;
}

void VQClientTaskMgr::State::StopSessions() {
  VQAutoLock hold(&lock);
  EndSession(fileSession);
  CloseSlot(fileSocket);
  if (liveFlag) {
    StopLiveSession();
    CloseSlot(liveSocket);
  }
}

void VQClientTaskMgr::State::StopLiveSession() {
  VQAutoLock hold(&lock);
  EndSession(liveSession);
}

void VQClientTaskMgr::State::StartPlaySession(int port, int sampleRate) {
  VQAutoLock hold(&lock);
  StopPlaySession();
  playSession = std::make_unique<VQPlaySession>(self);
  playSession->SetTarget(serverHost, port, sampleRate);
  playSession->Start();
}

void VQClientTaskMgr::State::StopPlaySession() {
  VQAutoLock hold(&lock);
  if (!playSession) return;
  playSession->Stop();
  playSession.reset();
}
