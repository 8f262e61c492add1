#include "net/net_manage.h"

#include <cstring>
#include <exception>
#include <utility>

#include "net/command_request.h"
#include "net/frame_format.h"
#include "net/handle_registry.h"
#include "net/mgr_msg.h"
#include "platform/lock.h"
#include "platform/socket.h"

VQNetManage::VQNetManage()
    : socket_(platform::kNoSocket), clockMoved_([this] {
        wake_.Signal();
        pending_.WakeWaiters();
      }) {
  VQHandleRegistry::GetInstance()->Add(this);
}

VQNetManage::~VQNetManage() {
  pending_.Clear();
  WipeString(&leftover_);
  CloseSocket();
  VQHandleRegistry::GetInstance()->Remove(this);
}

bool VQNetManage::IsLiveHandle(const void* handle) { return VQHandleRegistry::GetInstance()->Contains(handle); }

void VQNetManage::OnLoginResult(bool ok) {
  if (ok) {
    SetStatus(kStatusOnline);
  } else {
    StopFor(VQStopReason::kLoginRefused);
  }
}

void VQNetManage::Stop() { StopFor(VQStopReason::kHost); }

void VQNetManage::OnReplyForCode(int /*code*/, bool /*ok*/) {}

bool VQNetManage::Encode(const char* src, char* dst, size_t len) {
  if (!src || !dst) return false;
  if (src != dst) std::memmove(dst, src, len);
  return true;
}

bool VQNetManage::Decode(const char* src, char* dst, size_t len) { return Encode(src, dst, len); }

bool VQNetManage::GetServerEndpoint(uint32_t* /*address*/, uint16_t* /*port*/) const { return false; }

bool VQNetManage::GetLoginSettings(VQLoginSettings* /*settings*/) const { return false; }

void VQNetManage::TakeLoginUser(const TiXmlNode* /*user*/, const char* /*password*/) {}

// --- Life ---

void VQNetManage::SetRunEndedCallback(VQRunEndedCallback callback) {
  if (callback) runEnded_ = callback;
}

void VQNetManage::RequestStop() {
  runEnded_ = nullptr;
  StopFor(VQStopReason::kHost);
  // A host thread may sit in a send that the server does not take: break it off now,
  // whatever the run thread is doing.
  ShutdownSocket();
}

void VQNetManage::StopFor(VQStopReason reason) {
  VQStopReason none = VQStopReason::kNone;
  stopReason_.compare_exchange_strong(none, reason);
  stop_ = true;
  wake_.Signal();
}

void VQNetManage::MarkRunThread() { runThread_ = platform::CurrentThreadId(); }

bool VQNetManage::OnRunThread() const { return runThread_.load() == platform::CurrentThreadId(); }

// --- Socket ---

int VQNetManage::Connect() {
  CloseSocket();
  uint32_t address = 0;
  uint16_t port = 0;
  int s = GetServerEndpoint(&address, &port) ? platform::TcpConnectBegin(address, port) : platform::kNoSocket;
  if (s != platform::kNoSocket && !AwaitConnect(s)) {
    platform::CloseSocket(s);
    s = platform::kNoSocket;
  }
  if (s == platform::kNoSocket) {
    StopFor(VQStopReason::kConnectFailed);  // a stop that came first keeps its reason
    return -1;
  }
  std::lock_guard<std::mutex> hold(socketMutex_);
  socket_ = s;
  return 0;
}

bool VQNetManage::AwaitConnect(int s) {
  // The system's connect timeout is the only limit; a stop signals the wake event.
  for (;;) {
    if (IsStopped()) return false;
    switch (platform::WaitConnected(s, wake_.Descriptor(), -1)) {
      case platform::ConnectWait::kConnected:
        return platform::TcpConnectFinish(s, /*keepAlive=*/true, /*noDelay=*/false);
      case platform::ConnectWait::kFailed:
        return false;
      case platform::ConnectWait::kWoken:
        wake_.Clear();  // the stop flag is set before the signal: the next check sees it
        break;
    }
  }
}

void VQNetManage::ShutdownSocket() {
  std::lock_guard<std::mutex> hold(socketMutex_);
  platform::ShutdownSocket(socket_.load());
}

int VQNetManage::CloseSocket() {
  // A send in progress ends at once on a socket shut down; then no frame is being sent
  // while the descriptor goes.
  ShutdownSocket();
  VQAutoLock sending(&lock_);
  std::lock_guard<std::mutex> hold(socketMutex_);
  return platform::CloseSocket(socket_.exchange(platform::kNoSocket));
}

// --- Numbering and sending ---

int VQNetManage::NextCSeq() { return cseq_.Next(); }

int64_t VQNetManage::Now() { return platform::MonotonicSeconds(); }

int VQNetManage::Send(std::string_view text) {
  VQAutoLock hold(&lock_);
  const int s = socket_.load();
  // No frame is longer than the library accepts from the server.
  if (s == platform::kNoSocket || text.size() > vqframe::kMaxServerPayload) return -1;
  VQSecureString frame(vqframe::kClientHeaderSize + text.size(), '\0');  // a LOGIN's tail is plain
  auto* bytes = reinterpret_cast<unsigned char*>(&frame[0]);
  vqframe::PutLength(bytes, static_cast<uint32_t>(text.size()));
  Encode(text.data(), &frame[vqframe::kClientHeaderSize], text.size());
  return platform::SendAllWithin(s, frame.data(), frame.size(), kSendLimitMs) ? 0 : -1;
}

int VQNetManage::SendRecorded(std::string_view text, VQRequestCode code, int namedId, bool wait,
                              VQPendingRequests::WaiterRef* waiter) {
  VQAutoLock hold(&lock_);
  VQServerRequest reader;
  reader.ParseCSeq(text);
  const int cseq = reader.GetCSeq() < 0 ? 0 : reader.GetCSeq();
  // Recorded before it goes, so that its reply always finds it.
  uint64_t entry = 0;
  VQPendingRequests::WaiterRef made = pending_.Add(VQCSeq{cseq, code, Now(), namedId}, wait, &entry);
  if (Send(text) != 0) {
    pending_.Forget(entry);
    return kSendFailed;
  }
  if (waiter) *waiter = std::move(made);
  return kSendOk;
}

int VQNetManage::SendRequest(std::string_view text, VQRequestCode code, int namedId) {
  if (text.empty()) return kSendNoRequest;
  return SendRecorded(text, code, namedId, false, nullptr);
}

int VQNetManage::PostRequest(std::string_view text, VQRequestCode code, int namedId) {
  if (text.empty()) return kSendNoRequest;
  if (status_ == kStatusStopped) return kSendFailed;
  VQAutoLock hold(&lock_);
  const bool busy = code == kOnlineRequestCode ? pending_.DropStaleAndCheckBusy(Now())
                                               : pending_.DropStaleAndCheckHostBusy(Now());
  if (busy) return kSendBusy;
  return SendRecorded(text, code, namedId, false, nullptr);
}

int VQNetManage::SendAndWait(std::string_view text, VQRequestCode code, VQReplyCarried* carried, int namedId) {
  if (text.empty()) return kSendNoRequest;
  if (status_ == kStatusStopped || OnRunThread()) return kSendFailed;
  // The wait counts from before the send: a reply or a clock step that comes while the
  // request is being sent is inside the wait, never before it.
  const int64_t start = Now();
  VQPendingRequests::WaiterRef waiter;
  {
    VQAutoLock hold(&lock_);
    if (pending_.DropStaleAndCheckHostBusy(start)) return kSendBusy;
    if (SendRecorded(text, code, namedId, true, &waiter) != kSendOk) return kSendFailed;
  }
  return pending_.Wait(waiter, start, carried);
}

void VQNetManage::SetStatus(int status) {
  status_ = status;
  if (status == kStatusStopped) pending_.Stop();
}

// --- Receiving ---

void VQNetManage::WaitForInput(int timeoutMs) {
  if (IsStopped()) return;
  const int s = socket_.load();
  const platform::InputReady ready = platform::WaitForInput(s, wake_.Descriptor(), timeoutMs);
  if (ready.woken) wake_.Clear();
  if (ready.failed && s != platform::kNoSocket) StopOnStreamError(VQStopReason::kSocketError);
}

VQSecureString VQNetManage::Receive() {
  VQSecureString text;
  const int s = socket_.load();
  if (s == platform::kNoSocket) return text;
  if (!receiveBuffer_) receiveBuffer_ = std::make_unique<VQWipedBuffer>(kReceiveChunk);
  unsigned char* const chunk = receiveBuffer_->Data();
  size_t received = 0;
  VQStopReason ended = VQStopReason::kNone;
  while (received < kMaxReceiveBytes) {
    const long n = platform::ReceiveAvailable(s, chunk, kReceiveChunk);
    if (n == platform::kNothingYet) break;
    if (n < 0) {
      ended = VQStopReason::kSocketError;
      break;
    }
    if (n == 0) {
      ended = VQStopReason::kClosedByServer;
      break;
    }
    received += static_cast<size_t>(n);
    if (!TakeFrames(chunk, static_cast<size_t>(n), &text)) {
      ended = VQStopReason::kFrameTooLong;
      break;
    }
  }
  // The frames that came before the end of the stream (the server's close, an error, a
  // frame too long) are still dispatched; what is held of a frame can never be completed.
  if (ended != VQStopReason::kNone) {
    StopFor(ended);
    VQSecureString().swap(leftover_);  // its allocator wipes what it frees
  } else {
    VQMessageAssembler::GiveBackStorageWhenLittleHeld(&leftover_);
  }
  return text;
}

size_t VQNetManage::KeptBytes() const {
  return (receiveBuffer_ ? receiveBuffer_->Size() : 0) + leftover_.capacity() + assembler_.KeptBytes();
}

bool VQNetManage::TakeFrames(const unsigned char* bytes, size_t len, VQSecureString* text) {
  size_t used = 0;
  if (leftover_.empty()) {
    // Whole frames are cut right from the receive buffer; only the rest is kept.
    if (UnpackFrames(bytes, len, text, &used) != 0) return false;
    leftover_.append(reinterpret_cast<const char*>(bytes) + used, len - used);
    return true;
  }
  leftover_.append(reinterpret_cast<const char*>(bytes), len);
  if (UnpackFrames(reinterpret_cast<const unsigned char*>(leftover_.data()), leftover_.size(), text, &used) != 0)
    return false;
  leftover_.erase(0, used);
  return true;
}

int VQNetManage::UnpackFrames(const unsigned char* bytes, size_t len, VQSecureString* out, size_t* used) {
  size_t p = 0;
  int result = 0;
  for (;;) {
    size_t payload = 0;
    const vqframe::Cut cut = vqframe::CutServerFrame(bytes + p, len - p, &payload);
    if (cut == vqframe::Cut::kIncomplete) break;
    if (cut == vqframe::Cut::kTooLong) {
      result = -1;
      break;
    }
    const size_t at = out->size();
    out->resize(at + payload);
    char* text = &(*out)[0] + at;
    Decode(reinterpret_cast<const char*>(bytes + p + vqframe::kServerHeaderSize), text, payload);
    if (const void* nul = std::memchr(text, '\0', payload)) {
      out->resize(at + static_cast<size_t>(static_cast<const char*>(nul) - text));
    }
    p += vqframe::kServerHeaderSize + payload;
  }
  if (used) *used = p;
  return result;
}

int VQNetManage::OnData(std::string_view text) {
  assembler_.Append(text);
  VQSecureString message;
  for (;;) {
    switch (assembler_.Next(&message)) {
      case VQMessageAssembler::Step::kMessage:
        OnMessage(message);
        break;
      case VQMessageAssembler::Step::kNeedHeader:
        return -1;
      case VQMessageAssembler::Step::kNeedBody:
        return 0;
      case VQMessageAssembler::Step::kBroken:
        StopOnStreamError(assembler_.WhyBroken() == VQMessageAssembler::Broken::kHeaderTooLong
                              ? VQStopReason::kHeaderTooLong
                              : VQStopReason::kBodyLengthOutOfBounds);
        return -1;
    }
  }
}

void VQNetManage::ReceiveAndDispatch() {
  const VQSecureString text = Receive();
  if (!text.empty()) OnData(text);
}

int VQNetManage::OnReply(int cseq, bool ok) {
  VQPendingRequests::Claimed claimed;
  if (!pending_.Claim(cseq, &claimed)) return -1;
  // No lock of the connection is held: the receivers and the host's callbacks run free.
  bool replyOk = ok;
  VQReplyCarried carried;
  try {
    VQMgrMsg::DispatchScope scope(claimed.request.namedId);
    OnReplyForCode(claimed.request.code, ok);
    if (scope.Arrived()) replyOk = scope.Ok();
    carried = scope.TakeCarried();
  } catch (...) {
    // The fan-out could not finish (memory ran out over a huge body): the waiting request
    // fails instead of waiting for ever, and the caller drops the message.
    pending_.Complete(claimed.waiter, kSendFailed);
    throw;
  }
  pending_.Complete(claimed.waiter, replyOk ? kSendOk : kSendErrorReply, std::move(carried));
  return 0;
}

int VQNetManage::SendOkReply(std::string_view request) { return SendReply(request, true); }

int VQNetManage::SendErrorReply(std::string_view request) { return SendReply(request, false); }

int VQNetManage::SendReply(std::string_view request, bool ok) {
  if (request.find(VQCommandRequest::kCSeqHeader) == std::string_view::npos) return -1;
  VQServerRequest reader;
  reader.ParseCSeq(request);
  VQCommandRequest builder;
  return Send(ok ? builder.BuildReplyOk(reader.GetCSeq()) : builder.BuildReplyError(reader.GetCSeq()));
}

void ScanToLe(const char* text, int* index, int limit) {
  if (!text || !index) return;
  while (*index < limit && !(*index + 1 < limit && text[*index] == 'l' && text[*index + 1] == 'e')) ++*index;
}

void VQNetManage::StopOnStreamError(VQStopReason reason) {
  StopFor(reason);
  VQSecureString().swap(leftover_);  // its allocator wipes what it frees
  assembler_.Clear();
}
