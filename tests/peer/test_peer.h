// A scriptable QWL/1.0 broadcast server for tests, on 127.0.0.1 with an ephemeral port.
//
// It accepts any number of connections (numbered 0, 1, ... in accept order), records
// every message a client sends with its arrival time, answers "LOGIN" and "ONLINE" by
// mode and every other request by a handler, and lets the test send anything on a
// connection: replies, pushes, split or merged frames, raw bytes, hostile input.
// Arrival times come from platform::MonotonicUs, so a test's fake clock stamps them;
// every wait of the peer itself is in real time. The peer sends with platform::SendAll,
// so a test's send-failure hook should spare the peer's sockets (OwnsSocket).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "peer/qwl_wire.h"

namespace qwlpeer {

// One message received from a client.
struct Received {
  size_t connection = 0;  // index of the connection in accept order
  int64_t arrivalUs = 0;  // platform::MonotonicUs when its last byte had arrived
  Message message;
};

// How "LOGIN" is answered.
enum class LoginMode {
  kAccept,          // "QWL/1.0 200 OK" with the request's CSeq, no body
  kAcceptWithBody,  // the same with the body given to SetLoginMode
  kRefuse,          // "QWL/1.0 400 Error" with the request's CSeq
  kIgnore,          // no answer
  kByHandler,       // the request handler answers it, as any other request
};

// How the "ONLINE" heartbeat is answered.
enum class OnlineMode { kOk, kError, kIgnore };

// Answers a request other than LOGIN and ONLINE: the texts returned are sent, one frame
// each, in order; none means no answer. Runs on the connection's own thread, after the
// message was recorded; it may call the peer (to send on another connection, say).
using RequestHandler = std::function<std::vector<std::string>(const Received&)>;

class TestPeer {
 public:
  // Listens at once, on `port` (0: an ephemeral one); `key` is the cipher key text shared
  // with the client.
  explicit TestPeer(const std::string& key = DefaultCipherKey(), uint16_t port = 0);
  // Closes every connection and joins every thread of the peer.
  ~TestPeer();
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  // False when the listener could not be opened; ListenError then gives the system's
  // error number of the failure.
  bool Listening() const { return listener_ >= 0; }
  int ListenError() const { return listenError_; }
  const char* Host() const { return "127.0.0.1"; }
  uint16_t Port() const { return port_; }

  // --- Answers (each applies to the messages recorded after the call) ---
  // The answer to LOGIN (kAccept at first); `body` is sent with kAcceptWithBody, as given
  // (see XmlBody).
  void SetLoginMode(LoginMode mode, const std::string& body = std::string());
  void SetOnlineMode(OnlineMode mode);  // kOk at first
  // Null restores the default, which answers "QWL/1.0 400 Error" with the request's CSeq.
  void SetRequestHandler(RequestHandler handler);
  // The two leading bytes of every frame the peer sends from now on; random at first.
  void SetLeadBytes(uint8_t lead0, uint8_t lead1);
  void SetRandomLeadBytes();

  // --- Recorded messages ---
  std::vector<Received> Messages() const;
  // The recorded messages whose first line starts with `method` ("LOGIN", "ONLINE").
  std::vector<Received> Messages(const std::string& method) const;
  size_t MessageCount() const;
  // The message of that index (0-based, over all connections) once it has arrived.
  std::optional<Received> WaitForMessage(size_t index, int timeoutMs) const;
  // The first message from index `from` on whose first line starts with `method`
  // ("LOGIN", "ONLINE", "GET QWL/1.0"), once it has arrived.
  std::optional<Received> WaitForMethod(const std::string& method, int timeoutMs,
                                        size_t from = 0) const;
  // Forgets the recorded messages; later indexes count from 0 again.
  void ClearMessages();

  // --- Connections ---
  size_t ConnectionCount() const;
  bool WaitForConnections(size_t count, int timeoutMs) const;
  // True once the client closed that connection, the peer closed it, or its stream broke.
  bool WaitForDisconnect(size_t connection, int timeoutMs) const;
  bool IsConnected(size_t connection) const;
  // True for the peer's own sockets, which a send-failure hook of a test should spare.
  // Never called with the peer's lock held by the peer itself, so a hook may call it.
  bool OwnsSocket(int socket) const;
  // Why the peer dropped a client's stream (a frame or message it could not read);
  // empty while the client behaved.
  std::vector<std::string> Errors() const;

  // --- Sending (each false when the connection is unknown, closed or the send failed) ---
  // One message in one frame (any bytes, NUL included).
  bool Send(size_t connection, const std::string& text);
  // One message cut at the given byte offsets (ascending) into frames, each sent on
  // its own after a pause of pauseMs.
  bool SendSplit(size_t connection, const std::string& text, const std::vector<size_t>& offsets,
                 int pauseMs = 0);
  // One frame per byte of the message.
  bool SendByteByByte(size_t connection, const std::string& text, int pauseMs = 0);
  // Several messages in one frame.
  bool SendMerged(size_t connection, const std::vector<std::string>& texts);
  // Bytes as they are, without framing.
  bool SendRaw(size_t connection, const std::string& bytes);
  // A frame header announcing `length` payload bytes, then `bytes` (enciphered), and
  // nothing more: e.g. a length of 0x7FFFFFF0 and a few bytes.
  bool SendFrameHeader(size_t connection, uint32_t length, const std::string& bytes);
  // `bytes` of header text without the blank line that would end it, in frames of at
  // most 16 KiB.
  bool SendEndlessHeader(size_t connection, size_t bytes);
  // A push whose ContextLength header holds `value` ("-1", "2147483647"), with a few
  // body bytes behind it.
  bool SendContextLength(size_t connection, const std::string& value);
  // Closes the connection (the client sees the end of its stream).
  bool Close(size_t connection);
  // Resets the connection (the client's receive fails), as a server that went away does.
  bool Reset(size_t connection);

 private:
  struct Connection;

  void AcceptLoop();
  void SessionLoop(Connection* c);
  // The answer of the current modes to a message (with mutex_ held); when the handler
  // is to answer, it is copied to `handler` instead.
  std::vector<std::string> ScriptedAnswer(const Message& message, RequestHandler* handler) const;
  Connection* Find(size_t connection) const;
  bool SendFrames(Connection* c, const std::vector<std::string>& payloads, int pauseMs);
  bool SendBytes(Connection* c, const std::string& bytes);
  void NextLeadBytes(uint8_t* lead0, uint8_t* lead1);

  const std::string key_;
  int listener_ = -1;
  int listenError_ = 0;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;  // guards everything below, not the sockets
  mutable std::condition_variable changed_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<Received> messages_;
  std::vector<std::string> errors_;
  LoginMode loginMode_ = LoginMode::kAccept;
  std::string loginBody_;
  OnlineMode onlineMode_ = OnlineMode::kOk;
  RequestHandler handler_;
  bool fixedLead_ = false;
  uint8_t lead_[2] = {0, 0};
  std::minstd_rand random_{0x51'57'4Cu};

  std::thread acceptThread_;  // last: it starts after everything else exists
};

}  // namespace qwlpeer
