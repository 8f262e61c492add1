#include "support/test_connection.h"

#include <chrono>

#include "net/mgr_msg.h"
#include "net/server_request.h"
#include "platform/clock.h"

RecordingReceiver::RecordingReceiver(std::initializer_list<int> codes, std::string tag) {
  SetOwnedCodes(codes);
  SetTag(std::move(tag));
}

void RecordingReceiver::OnResponse(int code, const std::string& /*body*/) {
  if (IsMyId(code) != 0) return;
  Record("response " + std::to_string(code));
  if (onResponse) onResponse(code);
}

void RecordingReceiver::OnPushData(const std::string& body) { Record("push " + body); }

void RecordingReceiver::OnError(int code) {
  if (IsMyId(code) != 0) return;
  Record("error " + std::to_string(code));
  VQBaseMgr::OnError(code);
  if (onError) onError(code);
}

void RecordingReceiver::OnItemDeleted(int id) { Record("deleted " + std::to_string(id)); }

std::vector<std::string> RecordingReceiver::Events() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return events_;
}

void RecordingReceiver::Record(std::string event) {
  std::lock_guard<std::mutex> hold(mutex_);
  events_.push_back(std::move(event));
}

const char* TestCipherKey() { return MC_TEST_CIPHER_KEY; }

TestConnection::TestConnection()
    : cipher_(TestCipherKey(), 16, /*networkOrder=*/true), init_(this), login_(this), online_(this) {}

TestConnection::~TestConnection() {
  if (thread_.joinable()) {
    RequestStop();
    thread_.join();
  }
}

void TestConnection::Start() {
  SetStatus(kStatusConnecting);
  current_ = &init_;
  login_.Restart();
}

void TestConnection::Turn() {
  if (VQNetState* state = current_.load()) state->Tick();
  const std::string text = Receive();
  if (!text.empty()) OnData(text);
}

bool TestConnection::TurnUntil(const std::function<bool()>& done, int timeoutMs) {
  // Real time, also while a test's fake clock stands still.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Turn();
  }
  return true;
}

void TestConnection::Close() {
  SetStatus(kStatusStopped);
  CloseSocket();
}

void TestConnection::Run() {
  Start();
  while (!IsStopped()) {
    Turn();
    platform::SleepMs(10);
  }
  Close();
  if (VQRunEndedCallback callback = GetRunEndedCallback()) callback();
  runEnded_ = true;
}

void TestConnection::StartThread() { thread_ = std::thread([this] { Run(); }); }

void TestConnection::JoinThread() {
  if (thread_.joinable()) thread_.join();
}

void TestConnection::OnConnected() {
  SetStatus(kStatusConnecting);
  current_ = &login_;
}

void TestConnection::OnLoginResult(bool ok) {
  if (!ok) return;  // the login handler stays current and tries again
  SetStatus(kStatusOnline);
  online_.Restart();
  current_ = &online_;
}

void TestConnection::OnReplyForCode(int code, bool ok) {
  const std::string& body = GetParser().GetBody();
  std::vector<VQBaseMgr*> targets;
  if (auto* handler = dynamic_cast<VQBaseMgr*>(current_.load())) targets.push_back(handler);
  targets.insert(targets.end(), receivers_.begin(), receivers_.end());
  for (VQBaseMgr* receiver : targets) {
    if (ok) {
      receiver->OnResponse(code, body);
    } else {
      receiver->OnError(code);
    }
  }
  VQMgrMsg::GetInstance()->SetReply(ok, true);
}

void TestConnection::OnMessage(const std::string& message) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    dispatched_.push_back(message);
  }
  VQServerRequest& parser = GetParser();
  parser.Parse(message);
  switch (GetMessageKind(message)) {
    case VQMessageKind::OkReply:
      OnReply(parser.GetCSeq(), true);
      break;
    case VQMessageKind::ErrorReply:
      OnReply(parser.GetCSeq(), false);
      break;
    case VQMessageKind::Set:
      for (VQBaseMgr* receiver : receivers_) {
        if (parser.GetData().empty()) {
          receiver->OnPushData(parser.GetBody());
        } else {
          receiver->OnPush(parser.GetData(), parser.GetBody());
        }
      }
      break;
    case VQMessageKind::Delete:
      for (VQBaseMgr* receiver : receivers_) receiver->OnDelete(parser.GetType(), parser.GetId());
      break;
    case VQMessageKind::None:
      break;
  }
}

bool TestConnection::Encode(const char* src, char* dst, size_t len) {
  if (!src || !dst) return false;
  cipher_.EncodePayload(reinterpret_cast<const unsigned char*>(src), reinterpret_cast<unsigned char*>(dst), len);
  return true;
}

bool TestConnection::Decode(const char* src, char* dst, size_t len) {
  if (!src || !dst || len < 1) return false;
  cipher_.DecodePayload(reinterpret_cast<const unsigned char*>(src), reinterpret_cast<unsigned char*>(dst), len);
  return true;
}

std::vector<std::string> TestConnection::Dispatched() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return dispatched_;
}
