#include "peer/test_peer.h"

#include <cerrno>
#include <chrono>

#include "platform/clock.h"
#include "platform/socket.h"

namespace qwlpeer {
namespace {

constexpr int kPollMs = 20;  // how often idle threads look at the stop flag
constexpr size_t kEndlessHeaderChunk = 16 * 1024;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::chrono::milliseconds Ms(int ms) { return std::chrono::milliseconds(ms < 0 ? 0 : ms); }

}  // namespace

struct TestPeer::Connection {
  Connection(size_t i, int s, const std::string& key) : index(i), socket(s), codec(key) {}

  const size_t index;
  // Open until the peer is destroyed, so that no other thread's socket can take its
  // number while a sender still holds it; Close and the destructor only shut it down.
  const int socket;
  std::mutex sendMutex;  // one frame at a time on the wire; guards codec
  FrameCodec codec;
  bool connected = true;  // guarded by the peer's mutex_
  std::thread thread;
};

TestPeer::TestPeer(const std::string& key, uint16_t port) : key_(key), port_(port) {
  listener_ = platform::TcpListenLoopback(&port_);
  if (listener_ == platform::kNoSocket) {
    listenError_ = errno;
    return;
  }
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TestPeer::~TestPeer() {
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  // No thread adds connections any more; the list may be walked without the lock.
  // Shutting a socket down also wakes a sender blocked on it.
  for (auto& c : connections_) platform::ShutdownSocket(c->socket);
  for (auto& c : connections_) {
    if (c->thread.joinable()) c->thread.join();
    platform::CloseSocket(c->socket);
  }
  platform::CloseSocket(listener_);
}

// --- Threads ---

void TestPeer::AcceptLoop() {
  while (!stopping_) {
    const int s = platform::AcceptConnection(listener_, kPollMs);
    if (s == platform::kNoSocket) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(std::make_unique<Connection>(connections_.size(), s, key_));
    Connection* c = connections_.back().get();
    c->thread = std::thread([this, c] { SessionLoop(c); });
    changed_.notify_all();
  }
}

void TestPeer::SessionLoop(Connection* c) {
  FrameReader frames(FrameReader::Direction::kFromClient, key_);
  MessageAssembler assembler;
  std::vector<std::string> payloads;
  std::vector<Message> messages;
  std::vector<char> buffer(64 * 1024);
  std::string error;
  while (!stopping_ && error.empty()) {
    const int ready = platform::WaitReadable(c->socket, kPollMs);
    if (ready == 0) continue;
    if (ready < 0) break;
    const long n = platform::ReceiveSome(c->socket, buffer.data(), buffer.size());
    if (n <= 0) break;
    const int64_t arrivalUs = platform::MonotonicUs();
    payloads.clear();
    messages.clear();
    if (!frames.Feed(buffer.data(), static_cast<size_t>(n), &payloads))
      error = "connection " + std::to_string(c->index) +
              ": a client frame announced too long a payload";
    for (const std::string& p : payloads)
      if (!assembler.Feed(p, &messages)) {
        error = "connection " + std::to_string(c->index) +
                ": a client message had no blank line or a bad ContextLength";
        break;
      }
    for (Message& m : messages) {
      Received received{c->index, arrivalUs, std::move(m)};
      std::vector<std::string> replies;
      RequestHandler handler;
      {
        // The answer is chosen as the message is recorded, so a test that saw the
        // message may change the modes without racing its answer.
        std::lock_guard<std::mutex> lock(mutex_);
        replies = ScriptedAnswer(received.message, &handler);
        messages_.push_back(received);
        changed_.notify_all();
      }
      if (handler) replies = handler(received);
      SendFrames(c, replies, 0);
    }
  }
  // The client sees the end of the stream; later sends fail.
  platform::ShutdownSocket(c->socket);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!error.empty()) errors_.push_back(error);
  c->connected = false;
  changed_.notify_all();
}

std::vector<std::string> TestPeer::ScriptedAnswer(const Message& message,
                                                  RequestHandler* handler) const {
  const std::string method = message.Method();
  const int cseq = message.CSeq();
  if (method == "LOGIN") {
    switch (loginMode_) {
      case LoginMode::kAccept:
        return {BuildOkReply(cseq)};
      case LoginMode::kAcceptWithBody:
        return {BuildOkReply(cseq, {}, loginBody_)};
      case LoginMode::kRefuse:
        return {BuildErrorReply(cseq)};
      case LoginMode::kIgnore:
        return {};
      case LoginMode::kByHandler:
        break;
    }
  }
  if (method == "ONLINE") {
    switch (onlineMode_) {
      case OnlineMode::kOk:
        return {BuildOkReply(cseq)};
      case OnlineMode::kError:
        return {BuildErrorReply(cseq)};
      case OnlineMode::kIgnore:
        return {};
    }
  }
  if (handler_) {
    *handler = handler_;
    return {};
  }
  return {BuildErrorReply(cseq)};
}

// --- Answers ---

void TestPeer::SetLoginMode(LoginMode mode, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  loginMode_ = mode;
  loginBody_ = body;
}

void TestPeer::SetOnlineMode(OnlineMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  onlineMode_ = mode;
}

void TestPeer::SetRequestHandler(RequestHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

void TestPeer::SetLeadBytes(uint8_t lead0, uint8_t lead1) {
  std::lock_guard<std::mutex> lock(mutex_);
  fixedLead_ = true;
  lead_[0] = lead0;
  lead_[1] = lead1;
}

void TestPeer::SetRandomLeadBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  fixedLead_ = false;
}

void TestPeer::NextLeadBytes(uint8_t* lead0, uint8_t* lead1) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fixedLead_) {
    const uint32_t r = static_cast<uint32_t>(random_());
    lead_[0] = static_cast<uint8_t>(r);
    lead_[1] = static_cast<uint8_t>(r >> 8);
  }
  *lead0 = lead_[0];
  *lead1 = lead_[1];
}

// --- Recorded messages ---

std::vector<Received> TestPeer::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

std::vector<Received> TestPeer::Messages(const std::string& method) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Received> out;
  for (const Received& r : messages_)
    if (StartsWith(r.message.firstLine, method)) out.push_back(r);
  return out;
}

size_t TestPeer::MessageCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_.size();
}

std::optional<Received> TestPeer::WaitForMessage(size_t index, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, Ms(timeoutMs), [&] { return messages_.size() > index; }))
    return std::nullopt;
  return messages_[index];
}

std::optional<Received> TestPeer::WaitForMethod(const std::string& method, int timeoutMs,
                                                size_t from) const {
  std::unique_lock<std::mutex> lock(mutex_);
  size_t found = 0;
  const auto arrived = [&] {
    for (size_t i = from; i < messages_.size(); ++i)
      if (StartsWith(messages_[i].message.firstLine, method)) {
        found = i;
        return true;
      }
    return false;
  };
  if (!changed_.wait_for(lock, Ms(timeoutMs), arrived)) return std::nullopt;
  return messages_[found];
}

void TestPeer::ClearMessages() {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
}

// --- Connections ---

size_t TestPeer::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_.size();
}

bool TestPeer::WaitForConnections(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, Ms(timeoutMs), [&] { return connections_.size() >= count; });
}

bool TestPeer::WaitForDisconnect(size_t connection, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, Ms(timeoutMs), [&] {
    return connection < connections_.size() && !connections_[connection]->connected;
  });
}

bool TestPeer::IsConnected(size_t connection) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connection < connections_.size() && connections_[connection]->connected;
}

bool TestPeer::OwnsSocket(int socket) const {
  if (socket == listener_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& c : connections_)
    if (c->socket == socket) return true;
  return false;
}

std::vector<std::string> TestPeer::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

// --- Sending ---

TestPeer::Connection* TestPeer::Find(size_t connection) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connection < connections_.size() ? connections_[connection].get() : nullptr;
}

bool TestPeer::SendBytes(Connection* c, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(c->sendMutex);
  return platform::SendAll(c->socket, bytes.data(), bytes.size());
}

bool TestPeer::SendFrames(Connection* c, const std::vector<std::string>& payloads, int pauseMs) {
  if (!c) return false;
  for (size_t i = 0; i < payloads.size(); ++i) {
    if (i > 0 && pauseMs > 0) platform::SleepMs(static_cast<unsigned>(pauseMs));
    uint8_t lead0, lead1;
    NextLeadBytes(&lead0, &lead1);
    std::lock_guard<std::mutex> lock(c->sendMutex);
    const std::string frame = c->codec.ServerFrame(payloads[i], lead0, lead1);
    if (!platform::SendAll(c->socket, frame.data(), frame.size())) return false;
  }
  return true;
}

bool TestPeer::Send(size_t connection, const std::string& text) {
  return SendFrames(Find(connection), {text}, 0);
}

bool TestPeer::SendSplit(size_t connection, const std::string& text,
                         const std::vector<size_t>& offsets, int pauseMs) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t offset : offsets) {
    if (offset <= start || offset >= text.size()) continue;
    pieces.push_back(text.substr(start, offset - start));
    start = offset;
  }
  pieces.push_back(text.substr(start));
  return SendFrames(Find(connection), pieces, pauseMs);
}

bool TestPeer::SendByteByByte(size_t connection, const std::string& text, int pauseMs) {
  std::vector<std::string> pieces;
  for (char ch : text) pieces.emplace_back(1, ch);
  return SendFrames(Find(connection), pieces, pauseMs);
}

bool TestPeer::SendMerged(size_t connection, const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t;
  return Send(connection, all);
}

bool TestPeer::SendRaw(size_t connection, const std::string& bytes) {
  Connection* c = Find(connection);
  return c && SendBytes(c, bytes);
}

bool TestPeer::SendFrameHeader(size_t connection, uint32_t length, const std::string& bytes) {
  Connection* c = Find(connection);
  if (!c) return false;
  uint8_t lead0, lead1;
  NextLeadBytes(&lead0, &lead1);
  std::string frame{static_cast<char>(lead0), static_cast<char>(lead1)};
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  {
    std::lock_guard<std::mutex> lock(c->sendMutex);
    frame += c->codec.Encipher(bytes);
  }
  return SendBytes(c, frame);
}

bool TestPeer::SendEndlessHeader(size_t connection, size_t bytes) {
  std::string text = "SET QWL/1.0\r\nData: ";
  if (bytes > text.size()) text.resize(bytes, 'a');
  std::vector<std::string> pieces;
  for (size_t pos = 0; pos < text.size(); pos += kEndlessHeaderChunk)
    pieces.push_back(text.substr(pos, kEndlessHeaderChunk));
  return SendFrames(Find(connection), pieces, 0);
}

bool TestPeer::SendContextLength(size_t connection, const std::string& value) {
  return Send(connection, BuildPush("SET", {{"Data", "Terminal"}, {"ContextLength", value}}) +
                              XmlBody("<TermList/>"));
}

bool TestPeer::Close(size_t connection) {
  Connection* c = Find(connection);
  if (!c) return false;
  platform::ShutdownSocket(c->socket);
  return true;
}

bool TestPeer::Reset(size_t connection) {
  Connection* c = Find(connection);
  if (!c) return false;
  std::lock_guard<std::mutex> sending(c->sendMutex);  // no frame is cut by the reset
  platform::ResetConnection(c->socket);
  return true;
}

}  // namespace qwlpeer
