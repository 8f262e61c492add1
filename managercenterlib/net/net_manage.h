// The TCP control connection of one manage centre to one broadcast server.
//
// It owns the socket, frames outgoing request texts, cuts and deciphers incoming frames,
// assembles the text stream into messages, numbers requests (CSeq), keeps the requests
// that wait for a reply (VQPendingRequests), refuses a new request while one is pending,
// lets a host thread wait for the reply to its own request and matches every reply to its
// request. It does not run itself and does not decide what a message means: the derived
// class supplies the run loop, the dispatch, the payload cipher, the server address and
// login settings, and the reaction to the connect and login results.
//
// Threads: host threads call NextCSeq, the request paths and RequestStop; the run thread
// calls WaitForInput, Receive, OnData, OnReply and, through the state handlers, Connect,
// SendRequest and PostHeartbeat.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/wipe.h"
#include "managercenter.h"
#include "net/cseq_counter.h"
#include "net/message_assembler.h"
#include "net/net_types.h"
#include "net/pending_requests.h"
#include "net/server_request.h"
#include "net/vq_mutex.h"
#include "platform/clock.h"
#include "platform/wake_event.h"

class TiXmlNode;

// Advances `*index` until it reaches `limit` or the letters "le" stand at that position.
void ScanToLe(const char* text, int* index, int limit);

// Called once by the run loop after it ended on its own (not after a stop the host asked for).
typedef void(VQ_CALLBACK* VQRunEndedCallback)(void);

// What a "LOGIN" carries, copied out of the owner's settings; the password is wiped with it.
struct VQLoginSettings {
  char user[sizeof VQUser::name] = {};
  char password[sizeof VQUser::pw] = {};
  bool talkback = false;
  int talkbackId = 0;
  ~VQLoginSettings() { WipeBytes(password, sizeof password); }
};

class VQNetManage {
 public:
  // A waited request gives up when no reply came for more than this many seconds.
  static constexpr int64_t kReplyWaitSeconds = VQPendingRequests::kReplyWaitSeconds;
  // A request unanswered for more than this many seconds no longer blocks the connection.
  static constexpr int64_t kStaleSeconds = VQPendingRequests::kStaleSeconds;
  // One receive step takes at most this much of what the socket holds, so that the run
  // loop keeps turning under a flood.
  static constexpr size_t kMaxReceiveBytes = size_t{256} << 10;
  // Bytes asked of one receive call: the size of the connection's receive buffer.
  static constexpr size_t kReceiveChunk = size_t{16} << 10;
  // A frame that the socket does not take within this time counts as a failed send.
  static constexpr int kSendLimitMs = 10000;

  VQNetManage();
  virtual ~VQNetManage();
  VQNetManage(const VQNetManage&) = delete;
  VQNetManage& operator=(const VQNetManage&) = delete;

  // --- What the derived class supplies ---
  virtual void Run() = 0;
  // After a successful connect; nothing here.
  virtual void OnConnected() {}
  // ok: status online; not ok: stop.
  virtual void OnLoginResult(bool ok);
  // A stop asked for by the owner (a test or the centre itself), with no reason of its own.
  virtual void Stop();
  // A matched reply, to be handed to its receivers; nothing here.
  virtual void OnReplyForCode(int code, bool ok);
  // One complete message.
  virtual void OnMessage(std::string_view message) = 0;
  virtual int Reserved() = 0;
  virtual int SendLogin() = 0;
  // The payload cipher, outgoing and incoming. Here: a copy of `len` bytes (nothing when
  // src and dst are the same); false for a null pointer.
  virtual bool Encode(const char* src, char* dst, size_t len);
  virtual bool Decode(const char* src, char* dst, size_t len);
  // Where Connect connects to; false when there is no usable address (Connect then fails).
  virtual bool GetServerEndpoint(uint32_t* address, uint16_t* port) const;
  // What the next "LOGIN" carries; false when there is nothing to log in with.
  virtual bool GetLoginSettings(VQLoginSettings* settings) const;
  // The user element that an accepted login's reply carries, and its password when it was
  // read apart from the element (else null); nothing here.
  virtual void TakeLoginUser(const TiXmlNode* user, const char* password);

  // Whether `handle` is a live connection; the caller holds the registry's mutex.
  static bool IsLiveHandle(const void* handle);

  // --- Life (host threads and the run thread) ---
  void SetRunEndedCallback(VQRunEndedCallback callback);  // null keeps the stored one
  VQRunEndedCallback GetRunEndedCallback() const { return runEnded_.load(); }
  // The host's stop: the run-ended callback is dropped, then the connection stops for
  // VQStopReason::kHost; a send in progress is broken off.
  void RequestStop();
  // Stops the connection: the run loop ends at the top of its next turn and is woken for
  // it. Only the first reason is kept.
  void StopFor(VQStopReason reason);
  bool IsStopped() const { return stop_.load(); }
  VQStopReason GetStopReason() const { return stopReason_.load(); }
  int GetStatus() const { return status_.load(); }
  // Wakes the run thread from its wait for input.
  void Wake() { wake_.Signal(); }

  // --- Socket (run thread) ---
  // Opens the TCP connection to the server endpoint with keep-alive on: 0. On failure the
  // connection stops (VQStopReason::kConnectFailed): -1. A stop while it waits for the
  // server gives the connect up at once.
  int Connect();
  // 0 when there was no socket or it closed, -1 when closing failed. A send in progress on
  // another thread is broken off first.
  int CloseSocket();

  // --- Numbering and sending ---
  // The CSeq of the next request (VQCSeqCounter); every request takes one, also one then
  // refused.
  int NextCSeq();
  // Whole seconds of the monotonic clock: the time of every connection timer.
  static int64_t Now();
  // One frame, written within kSendLimitMs: -1 without a socket, for a text longer than
  // the 16 MiB the library accepts from the server, or when sending failed or ran out of
  // time, else 0.
  int Send(std::string_view text);
  // Every request path records `namedId`, the id of the record the request names (0:
  // none), with the request; the receivers of its reply read it (VQMgrMsg::GetNamedId).
  // Sends and records the request as pending, without the busy rule: 0 or 4.
  int SendRequest(std::string_view text, VQRequestCode code, int namedId = 0);
  // Sends without waiting: 0, 2 (busy) or 4. A heartbeat (kOnlineRequestCode) is busy
  // while any request is pending; any other request only while the server has not been
  // silent for more than kStaleSeconds (VQPendingRequests::DropStaleAndCheckHostBusy).
  int PostRequest(std::string_view text, VQRequestCode code, int namedId = 0);
  // Sends and waits for the reply to this very request: 0, 1, 2 (busy, as a posted host
  // request) or 4. From the run
  // thread (a host callback), which alone could dispatch that reply: 4 at once, unsent.
  // `carried` (when not null) gets what that reply carried back (VQMgrMsg).
  int SendAndWait(std::string_view text, VQRequestCode code, VQReplyCarried* carried = nullptr, int namedId = 0);
  // PostRequest with the heartbeat code.
  int PostHeartbeat(std::string_view text) { return PostRequest(text, kOnlineRequestCode); }
  // Removes the oldest pending request when it was sent more than kStaleSeconds ago.
  void DropStaleRequest() { pending_.DropStale(Now()); }
  size_t PendingCount() const { return pending_.Size(); }
  void Lock() { lock_.Lock(); }
  void Unlock() { lock_.Unlock(); }

  // --- Receiving (run thread) ---
  // Waits at most `timeoutMs` (negative: without a limit) until the socket has bytes (or
  // its end or an error), the connection is woken or stopped.
  void WaitForInput(int timeoutMs);
  // The texts of every complete frame among the bytes the socket holds now (at most
  // kMaxReceiveBytes are read); empty when there is nothing or no socket. The end of the
  // stream (the server's close, VQStopReason::kClosedByServer; a socket error; a frame
  // longer than the library accepts) stops the connection; the frames that came before
  // it in the step are still returned.
  VQSecureString Receive();
  // Cuts whole server frames from the start of `bytes`, deciphers each payload and
  // appends its text (up to its first NUL) to `out`; `*used` gets the bytes consumed.
  // -1 when a frame is longer than the library accepts, else 0.
  int UnpackFrames(const unsigned char* bytes, size_t len, VQSecureString* out, size_t* used);
  // Appends received text and hands every complete message to OnMessage, in order. -1
  // when it stopped for lack of a complete header (or the stream broke, which stops the
  // connection), 0 for lack of body bytes.
  int OnData(std::string_view text);
  // One receive step of the run loop: Receive, then OnData with what it returned.
  void ReceiveAndDispatch();
  void ResetMessage() { assembler_.ResetMessage(); }
  static VQMessageKind GetMessageKind(std::string_view message) { return ::GetMessageKind(message); }
  // Matches a reply to its pending request and hands it to OnReplyForCode; a request
  // that waits for it is released after that. 0 when matched, -1 when not.
  int OnReply(int cseq, bool ok);

  // Answers a received request with "QWL/1.0 200 OK" or "QWL/1.0 400 Error" and its CSeq:
  // the result of Send, -1 when the request has no CSeq. The library itself never
  // answers a server message.
  int SendOkReply(std::string_view request);
  int SendErrorReply(std::string_view request);

  // Bytes received from the server and held, not yet dispatched.
  size_t BufferedBytes() const { return leftover_.size() + assembler_.BufferedBytes(); }
  // Bytes of storage kept for received data: the receive buffer and what holds cut-off
  // frames and messages. After a burst it falls back to a few times kReceiveChunk.
  size_t KeptBytes() const;

 protected:
  // The status word; stopping releases every waiting request.
  void SetStatus(int status);
  // The parsed form of the message being dispatched (the derived class's dispatch).
  VQServerRequest& GetParser() { return parser_; }
  // The thread that runs the loop, from its first step on; a synchronous request from it
  // is refused.
  void MarkRunThread();

 private:
  int SendReply(std::string_view request, bool ok);
  int SendRecorded(std::string_view text, VQRequestCode code, int namedId, bool wait,
                   VQPendingRequests::WaiterRef* waiter);
  bool OnRunThread() const;
  // Waits until the connect begun on `s` ended: true when it succeeded (and keep-alive is
  // on), false when it failed or the connection was stopped.
  bool AwaitConnect(int s);
  // Cuts the whole frames of what is held and `len` more received bytes into `*text`;
  // keeps the rest. False for a frame longer than the library accepts.
  bool TakeFrames(const unsigned char* bytes, size_t len, VQSecureString* text);
  // The stream cannot go on: stop for `reason`, drop the bytes held.
  void StopOnStreamError(VQStopReason reason);
  // Shuts the socket down (breaking a send in progress) without closing it.
  void ShutdownSocket();

  VQMutex lock_;  // the connection lock: the busy test, the record and the send as one step

  VQCSeqCounter cseq_;
  VQPendingRequests pending_;

  std::mutex socketMutex_;  // the descriptor's life: shut down and closed only under it
  std::atomic<int> socket_;
  platform::WakeEvent wake_;
  platform::ClockMoveSubscription clockMoved_;

  std::unique_ptr<VQWipedBuffer> receiveBuffer_;  // run thread: made by the first receive
  VQSecureString leftover_;  // bytes of an incomplete frame, kept between receive steps
  VQMessageAssembler assembler_;
  VQServerRequest parser_;

  std::atomic<VQRunEndedCallback> runEnded_{nullptr};
  std::atomic<int> status_{kStatusCreated};
  std::atomic<bool> stop_{false};
  std::atomic<VQStopReason> stopReason_{VQStopReason::kNone};
  std::atomic<uint32_t> runThread_{0};
};
