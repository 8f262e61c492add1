// The TCP control connection of one manage centre to one broadcast server.
//
// It owns the socket and the server address, frames outgoing request texts, cuts and
// deciphers incoming frames, assembles the text stream into messages, numbers requests
// (CSeq), keeps the requests that wait for a reply, refuses a new request while one is
// pending, lets a host thread wait for the reply to its own request and matches every
// reply to its request. It does not run itself and does not decide what a message means:
// the derived class supplies the run loop, the dispatch, the payload cipher and the
// reaction to the connect and login results.
//
// Threads: host threads call the settings, NextCSeq and the request paths; the run thread
// calls Receive, OnData, OnReply and, through the state handlers, Connect, SendRequest and
// PostHeartbeat.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "managercenter.h"
#include "managers/user_record.h"
#include "net/message_assembler.h"
#include "net/net_types.h"
#include "net/server_request.h"
#include "net/vq_mutex.h"

// Advances `*index` until it reaches `limit` or the letters "le" stand at that position.
void ScanToLe(const char* text, int* index, int limit);

// Called once by the run loop after it ended on its own (not after a stop the host asked for).
typedef void(VQ_CALLBACK* VQRunEndedCallback)(void);

class VQNetManage {
 public:
  // A host text longer than this is refused (the longest DNS name).
  static constexpr size_t kMaxHostLength = 255;
  // A waited request gives up when no reply came for more than this many seconds.
  static constexpr int64_t kReplyWaitSeconds = 20;
  // A request unanswered for more than this many seconds no longer blocks the connection.
  static constexpr int64_t kStaleSeconds = 60;
  // One receive step reads until the socket is quiet for kQuietMs, and never more than
  // kMaxReceiveBytes or for longer than kMaxReceiveMs, so that the run loop keeps turning.
  static constexpr int kQuietMs = 60;
  static constexpr size_t kMaxReceiveBytes = size_t{256} << 10;
  static constexpr uint64_t kMaxReceiveMs = 200;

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
  // Sets the stop flag; the run loop ends at the top of its next turn.
  virtual void Stop();
  // A matched reply, to be handed to its receivers; nothing here.
  virtual void OnReplyForCode(int code, bool ok);
  // One complete message.
  virtual void OnMessage(const std::string& message) = 0;
  virtual int Reserved() = 0;
  virtual int SendLogin() = 0;
  // The payload cipher, outgoing and incoming. Here: a copy of `len` bytes (nothing when
  // src and dst are the same); false for a null pointer.
  virtual bool Encode(const char* src, char* dst, size_t len);
  virtual bool Decode(const char* src, char* dst, size_t len);

  // Whether `handle` is a live connection; the caller holds the registry's mutex.
  static bool IsLiveHandle(const void* handle);

  // --- Settings (host threads) ---
  // Stores the host text and port and resolves the host at once; an unresolvable host is
  // recorded so that the next Connect fails. -1 for a null host or one longer than
  // kMaxHostLength (nothing changes), else 0.
  int SetServerAddress(const char* host, int port);
  // Copies the host text with its NUL into `host` (kMaxHostLength + 1 bytes always
  // suffice) and the port into `*port`; returns the port.
  int GetServerAddress(char* host, int* port) const;
  // Copies the user name and the password into the current user, each cut to its field.
  // -1 for a null text or one holding CR or LF, which could not stand in the login's
  // header lines (nothing changes), else 0.
  int SetUserAndPassword(const char* user, const char* password);
  // Copies both fields out, NUL-terminated (at most sizeof VQUser::name and ::pw bytes).
  void GetUserAndPassword(char* user, char* password) const;
  void SetTalkback(bool on) { talkback_ = on; }
  void SetTalkbackId(int id) { talkbackId_ = id; }
  bool IsTalkback() const { return talkback_; }
  int GetTalkbackId() const { return talkbackId_; }
  // The current-user record itself.
  VQUser* GetCurrentUser() { return &currentUser_.Get(); }
  // Copies the whole current-user record into `out` under the settings lock, so that a
  // login reply taken over meanwhile never tears it. The id-list pointers are copied as
  // they are: they point into this connection's own lists.
  void CopyCurrentUser(VQUser* out) const;
  // -1 for null; else the current user becomes a copy of `user`, id lists included.
  int SetCurrentUser(const VQUser* user);
  // When `user` names the current user (the same name byte for byte), the current user
  // takes over its fields and id lists, which `user` gives up: 0. Otherwise -1 and
  // nothing changes.
  int UpdateCurrentUserIfSame(VQUser* user);
  // Null is ignored: the stored callback stays.
  void SetRunEndedCallback(VQRunEndedCallback callback);
  VQRunEndedCallback GetRunEndedCallback() const { return runEnded_.load(); }
  // The host's stop: the run-ended callback is dropped, then the stop flag is set.
  void RequestStop();
  bool IsStopped() const { return stop_.load(); }
  int GetStatus() const { return status_.load(); }

  // --- Socket (run thread) ---
  // Opens the TCP connection to the server address with keep-alive on: 0. On failure the
  // stop flag is set: -1.
  int Connect();
  // 0 when there was no socket or it closed, -1 when closing failed.
  int CloseSocket();

  // --- Numbering and sending ---
  // The CSeq of the next request; every request takes one, also one then refused.
  int NextCSeq();
  // Whole seconds of the monotonic clock: the time of every connection timer.
  static int64_t Now();
  // One frame: -1 without a socket or when sending failed, else 0.
  int Send(std::string_view text);
  // Sends and records the request as pending, without the busy rule: 0 or 4.
  int SendRequest(std::string_view text, VQRequestCode code);
  // Sends without waiting: 0, 2 (busy) or 4.
  int PostRequest(std::string_view text, VQRequestCode code);
  // Sends and waits for the reply to this very request: 0, 1, 2 or 4.
  int SendAndWait(std::string_view text, VQRequestCode code);
  // PostRequest with the heartbeat code.
  int PostHeartbeat(std::string_view text) { return PostRequest(text, kOnlineRequestCode); }
  // Removes the oldest pending request when it was sent more than kStaleSeconds ago.
  void DropStaleRequest();
  void Lock() { lock_.Lock(); }
  void Unlock() { lock_.Unlock(); }

  // --- Receiving (run thread) ---
  // The texts of every complete frame that is readable now; empty when there is nothing,
  // no socket, or the stream broke (which stops the connection).
  std::string Receive();
  // Cuts whole server frames from the start of `bytes`, deciphers each payload and
  // appends its text (up to its first NUL) to `out`; `*used` gets the bytes consumed.
  // -1 when a frame is longer than the library accepts, else 0.
  int UnpackFrames(const unsigned char* bytes, size_t len, std::string* out, size_t* used);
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

 protected:
  // The status word; stopping releases every waiting request.
  void SetStatus(int status);
  // The parsed form of the message being dispatched (the derived class's dispatch).
  VQServerRequest& GetParser() { return parser_; }

 private:
  struct ReplyWaiter;
  struct PendingRequest {
    VQCSeq request;
    std::shared_ptr<ReplyWaiter> waiter;  // null for a posted request
  };

  int SendReply(std::string_view request, bool ok);
  int SendRequestLocked(std::string_view text, VQRequestCode code, std::shared_ptr<ReplyWaiter> waiter);
  // Waits until the reply came, the connection stopped, or more than kReplyWaitSeconds
  // passed since `start`.
  int WaitReply(ReplyWaiter& waiter, int64_t start);
  void CompleteWaiter(ReplyWaiter& waiter, int result);
  // The stream cannot go on (a socket error or input out of bounds): stop, drop the
  // bytes held.
  void StopOnStreamError();

  VQMutex lock_;  // the connection lock: CSeq counter and pending list; held while sending
  int nextCSeq_ = 1;
  std::deque<PendingRequest> pending_;  // oldest first

  std::mutex waitMutex_;  // guards every ReplyWaiter
  std::condition_variable replyCv_;

  mutable std::mutex settingsMutex_;  // guards the server address and the current user
  std::string host_;
  int port_ = 0;
  uint32_t address_ = 0;  // resolved IPv4 address in host order; 0 when unresolved
  VQUserRecord currentUser_;

  std::atomic<int> socket_;
  std::string leftover_;  // bytes of an incomplete frame, kept between receive steps
  VQMessageAssembler assembler_;
  VQServerRequest parser_;

  std::atomic<VQRunEndedCallback> runEnded_{nullptr};
  std::atomic<int> status_{kStatusCreated};
  std::atomic<bool> stop_{false};
  std::atomic<bool> talkback_{false};
  std::atomic<int> talkbackId_{0};
};
