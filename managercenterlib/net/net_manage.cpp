#include "net/net_manage.h"

#include <chrono>
#include <cstring>

#include "xml/xml_util.h"
#include "net/command_request.h"
#include "net/frame_format.h"
#include "net/handle_registry.h"
#include "net/mgr_msg.h"
#include "net/wipe.h"
#include "platform/clock.h"
#include "platform/socket.h"

namespace {

// Bytes asked of one receive call.
constexpr size_t kReceiveChunk = size_t{64} << 10;

}  // namespace

// The wait of one synchronous request. Claimed once its reply is being dispatched: from
// then on it ends only with that reply's outcome, after the whole fan-out.
struct VQNetManage::ReplyWaiter {
  bool claimed = false;
  bool done = false;
  int result = kSendFailed;
};

VQNetManage::VQNetManage() : socket_(platform::kNoSocket) {
  VQHandleRegistry::GetInstance()->Add(this);
}

VQNetManage::~VQNetManage() {
  {
    VQAutoLock hold(&lock_);
    pending_.clear();
  }
  std::string().swap(leftover_);
  CloseSocket();
  VQHandleRegistry::GetInstance()->Remove(this);
}

bool VQNetManage::IsLiveHandle(const void* handle) { return VQHandleRegistry::GetInstance()->Contains(handle); }

void VQNetManage::OnLoginResult(bool ok) {
  if (ok) {
    SetStatus(kStatusOnline);
  } else {
    stop_ = true;
  }
}

void VQNetManage::Stop() { stop_ = true; }

void VQNetManage::OnReplyForCode(int /*code*/, bool /*ok*/) {}

bool VQNetManage::Encode(const char* src, char* dst, size_t len) {
  if (!src || !dst) return false;
  if (src != dst) std::memmove(dst, src, len);
  return true;
}

bool VQNetManage::Decode(const char* src, char* dst, size_t len) { return Encode(src, dst, len); }

// --- Settings ---

int VQNetManage::SetServerAddress(const char* host, int port) {
  if (!host) return -1;
  const size_t length = strnlen(host, kMaxHostLength + 1);
  if (length > kMaxHostLength) return -1;
  uint32_t address = 0;
  if (!platform::ResolveIpv4(host, &address)) address = 0;  // Connect refuses address 0
  std::lock_guard<std::mutex> hold(settingsMutex_);
  host_.assign(host, length);
  port_ = port;
  address_ = address;
  return 0;
}

int VQNetManage::GetServerAddress(char* host, int* port) const {
  std::lock_guard<std::mutex> hold(settingsMutex_);
  if (host) std::memcpy(host, host_.c_str(), host_.size() + 1);
  if (port) *port = port_;
  return port_;
}

int VQNetManage::SetUserAndPassword(const char* user, const char* password) {
  if (!user || !password || !IsSafeHeaderValue(user) || !IsSafeHeaderValue(password)) return -1;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  VQUser& current = currentUser_.Get();
  WipeBytes(current.pw, sizeof current.pw);  // no byte of a longer old password stays behind
  xml::CopyBounded(current.name, user);
  xml::CopyBounded(current.pw, password);
  return 0;
}

void VQNetManage::GetUserAndPassword(char* user, char* password) const {
  std::lock_guard<std::mutex> hold(settingsMutex_);
  const VQUser& current = currentUser_.Get();
  if (user) xml::CopyBounded(user, sizeof current.name - 1, current.name);
  if (password) xml::CopyBounded(password, sizeof current.pw - 1, current.pw);
}

void VQNetManage::CopyCurrentUser(VQUser* out) const {
  if (!out) return;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  std::memcpy(out, &currentUser_.Get(), sizeof(VQUser));
}

int VQNetManage::SetCurrentUser(const VQUser* user) {
  if (!user) return -1;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  if (user != &currentUser_.Get()) CopyUser(currentUser_.Get(), *user);
  return 0;
}

int VQNetManage::UpdateCurrentUserIfSame(VQUser* user) {
  if (!user) return -1;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  VQUser& current = currentUser_.Get();
  if (user == &current || strncmp(user->name, current.name, sizeof current.name) != 0) return -1;
  MoveUser(current, *user);
  return 0;
}

void VQNetManage::SetRunEndedCallback(VQRunEndedCallback callback) {
  if (callback) runEnded_ = callback;
}

void VQNetManage::RequestStop() {
  runEnded_ = nullptr;
  stop_ = true;
}

// --- Socket ---

int VQNetManage::Connect() {
  CloseSocket();
  uint32_t address;
  int port;
  {
    std::lock_guard<std::mutex> hold(settingsMutex_);
    address = address_;
    port = port_;
  }
  const int s = platform::TcpConnect(address, static_cast<uint16_t>(port & 0xFFFF), /*keepAlive=*/true);
  if (s == platform::kNoSocket) {
    stop_ = true;
    return -1;
  }
  VQAutoLock hold(&lock_);
  socket_ = s;
  return 0;
}

int VQNetManage::CloseSocket() {
  int s;
  {
    VQAutoLock hold(&lock_);  // no frame is being sent while the socket goes
    s = socket_.exchange(platform::kNoSocket);
  }
  return platform::CloseSocket(s);
}

// --- Numbering and sending ---

int VQNetManage::NextCSeq() {
  VQAutoLock hold(&lock_);
  const int cseq = nextCSeq_;
  nextCSeq_ = nextCSeq_ == INT32_MAX ? 1 : nextCSeq_ + 1;
  return cseq;
}

int64_t VQNetManage::Now() { return platform::MonotonicSeconds(); }

int VQNetManage::Send(std::string_view text) {
  VQAutoLock hold(&lock_);
  const int s = socket_.load();
  if (s == platform::kNoSocket || text.size() > UINT32_MAX) return -1;
  std::string frame(vqframe::kClientHeaderSize + text.size(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(&frame[0]);
  vqframe::PutLength(bytes, static_cast<uint32_t>(text.size()));
  Encode(text.data(), &frame[vqframe::kClientHeaderSize], text.size());
  const bool sent = platform::SendAll(s, frame.data(), frame.size());
  WipeString(&frame);  // the plain tail of a LOGIN frame holds part of the password
  return sent ? 0 : -1;
}

int VQNetManage::SendRequestLocked(std::string_view text, VQRequestCode code,
                                   std::shared_ptr<ReplyWaiter> waiter) {
  VQAutoLock hold(&lock_);
  if (Send(text) != 0) return kSendFailed;
  VQServerRequest reader;
  reader.ParseCSeq(text);
  const int cseq = reader.GetCSeq() < 0 ? 0 : reader.GetCSeq();
  pending_.push_back(PendingRequest{VQCSeq{cseq, code, Now()}, std::move(waiter)});
  return kSendOk;
}

int VQNetManage::SendRequest(std::string_view text, VQRequestCode code) {
  if (text.empty()) return kSendNoRequest;
  return SendRequestLocked(text, code, nullptr);
}

int VQNetManage::PostRequest(std::string_view text, VQRequestCode code) {
  if (text.empty()) return kSendNoRequest;
  if (status_ == kStatusStopped) return kSendFailed;
  VQAutoLock hold(&lock_);
  DropStaleRequest();
  if (!pending_.empty()) return kSendBusy;
  return SendRequestLocked(text, code, nullptr);
}

int VQNetManage::SendAndWait(std::string_view text, VQRequestCode code) {
  if (text.empty()) return kSendNoRequest;
  if (status_ == kStatusStopped) return kSendFailed;
  auto waiter = std::make_shared<ReplyWaiter>();
  // The wait counts from before the send: a reply or a clock step that comes while the
  // request is being sent is inside the wait, never before it.
  const int64_t start = Now();
  {
    VQAutoLock hold(&lock_);
    DropStaleRequest();
    if (!pending_.empty()) return kSendBusy;
    if (SendRequestLocked(text, code, waiter) != kSendOk) return kSendFailed;
  }
  return WaitReply(*waiter, start);
}

int VQNetManage::WaitReply(ReplyWaiter& waiter, int64_t start) {
  std::unique_lock<std::mutex> hold(waitMutex_);
  for (;;) {
    if (waiter.done) return waiter.result;
    if (!waiter.claimed) {
      if (status_ == kStatusStopped) return kSendFailed;
      if (Now() - start > kReplyWaitSeconds) return kSendFailed;  // stays pending (busy)
    }
    // Woken by the reply or a stop; the timeout lets the clock be read again.
    replyCv_.wait_for(hold, std::chrono::milliseconds(100));
  }
}

void VQNetManage::CompleteWaiter(ReplyWaiter& waiter, int result) {
  {
    std::lock_guard<std::mutex> hold(waitMutex_);
    waiter.result = result;
    waiter.done = true;
  }
  replyCv_.notify_all();
}

void VQNetManage::DropStaleRequest() {
  VQAutoLock hold(&lock_);
  if (!pending_.empty() && Now() > pending_.front().request.sent + kStaleSeconds) pending_.pop_front();
}

void VQNetManage::SetStatus(int status) {
  {
    std::lock_guard<std::mutex> hold(waitMutex_);
    status_ = status;
  }
  if (status == kStatusStopped) replyCv_.notify_all();
}

// --- Receiving ---

std::string VQNetManage::Receive() {
  std::string text;
  const int s = socket_.load();
  if (s == platform::kNoSocket) return text;
  const uint64_t startMs = platform::MonotonicMs();
  size_t received = 0;
  for (;;) {
    const int ready = platform::WaitReadable(s, kQuietMs);
    if (ready < 0) {
      StopOnStreamError();
      return std::string();
    }
    if (ready == 0) break;
    const size_t held = leftover_.size();
    leftover_.resize(held + kReceiveChunk);
    const long n = platform::ReceiveSome(s, &leftover_[held], kReceiveChunk);
    leftover_.resize(held + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n < 0) {
      StopOnStreamError();
      return std::string();
    }
    if (n == 0) break;  // the peer closed: the state handlers notice it later
    received += static_cast<size_t>(n);
    if (received >= kMaxReceiveBytes || platform::MonotonicMs() - startMs >= kMaxReceiveMs) break;
  }
  size_t used = 0;
  if (UnpackFrames(reinterpret_cast<const unsigned char*>(leftover_.data()), leftover_.size(), &text,
                   &used) != 0) {
    StopOnStreamError();
    return std::string();
  }
  leftover_.erase(0, used);
  return text;
}

int VQNetManage::UnpackFrames(const unsigned char* bytes, size_t len, std::string* out, size_t* used) {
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
  std::string message;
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
        StopOnStreamError();
        return -1;
    }
  }
}

void VQNetManage::ReceiveAndDispatch() {
  const std::string text = Receive();
  if (!text.empty()) OnData(text);
}

int VQNetManage::OnReply(int cseq, bool ok) {
  VQCSeq request;
  std::shared_ptr<ReplyWaiter> waiter;
  {
    VQAutoLock hold(&lock_);
    auto it = pending_.begin();
    while (it != pending_.end() && it->request.cseq != cseq) ++it;
    if (it == pending_.end()) return -1;
    request = it->request;
    waiter = std::move(it->waiter);
    pending_.erase(it);
    if (waiter) {
      std::lock_guard<std::mutex> claim(waitMutex_);
      waiter->claimed = true;
    }
  }
  // Outside the connection lock: no receiver runs under it.
  bool replyOk = ok;
  try {
    VQMgrMsg::DispatchScope scope;
    OnReplyForCode(request.code, ok);
    if (scope.Arrived()) replyOk = scope.Ok();
  } catch (...) {
    // The fan-out could not finish (memory ran out over a huge body): the waiting request
    // fails instead of waiting for ever, and the caller drops the message.
    if (waiter) CompleteWaiter(*waiter, kSendFailed);
    throw;
  }
  if (waiter) CompleteWaiter(*waiter, replyOk ? kSendOk : kSendErrorReply);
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

void VQNetManage::StopOnStreamError() {
  stop_ = true;
  std::string().swap(leftover_);
  assembler_.Clear();
}
