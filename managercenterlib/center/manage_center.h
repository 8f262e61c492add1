// The manage centre: the object behind the handle of the C interface. It is the control
// connection to one broadcast server and adds what makes it a client of that server: the
// table of managers to which every reply, push and deletion is dispatched, the three
// connection-state handlers, and the payload cipher.
//
// A centre is made by initNetSystem, run on a run thread of its own (BeginRunThread) and
// deleted by that thread when its run loop has ended; nothing else deletes it. It never
// reconnects: a stopped centre is replaced by a new one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "center/manager_table.h"
#include "managers/task_record.h"
#include "managers/terminal_group_manage.h"
#include "managers/user_record.h"
#include "net/login_handle.h"
#include "net/net_manage.h"
#include "net/net_state.h"
#include "net/online_handle.h"
#include "net/tea_cipher.h"

class VQManageCenter : public VQNetManage {
 public:
  // Length of the cipher's key text.
  static constexpr size_t kKeyLength = 16;

  // Registers the new centre; opens no socket and sends nothing.
  VQManageCenter();
  // Only the run thread deletes a centre that ran: managers in table order, then the
  // connect, login and online handlers, then the cipher, then the connection, which
  // leaves the registry last.
  ~VQManageCenter() override;

  // Starts the run thread, which runs the loop and then deletes this centre. -1 when a run
  // thread was started before or the thread could not start (the centre stays as it
  // was), else 0.
  int BeginRunThread();

  // A host text longer than this is refused (the longest DNS name).
  static constexpr size_t kMaxHostLength = 255;

  // --- Settings (host threads), kept under the settings lock ---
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
  // they are: they point into this centre's own lists.
  void CopyCurrentUser(VQUser* out) const;
  // -1 for null; else the current user becomes a copy of `user`, id lists included.
  int SetCurrentUser(const VQUser* user);
  // When `user` names the current user (the same name byte for byte), the current user
  // takes over its fields and id lists, which `user` gives up: 0. Otherwise -1 and
  // nothing changes.
  int UpdateCurrentUserIfSame(VQUser* user);

  // What the connection asks of its owner.
  bool GetServerEndpoint(uint32_t* address, uint16_t* port) const override;
  bool GetLoginSettings(VQLoginSettings* settings) const override;
  // The user of an accepted login's reply, taken over when it names the current user.
  void TakeLoginUser(const TiXmlNode* user, const char* password) override;

  // --- The run loop (run thread) ---
  void Run() override;
  // The loop's first step: status 1, the connect handler current, the login restarted. A
  // stop requested before it stays requested.
  void Start();
  // One turn of the loop (after Start): the current handler's Tick; then a wait for input,
  // a wake-up or the next time rule, at most `maxWaitMs` (negative: no more limit than
  // that); then the receive step, which dispatches every message that is complete.
  void Turn(int maxWaitMs = 0);
  // How long the loop may wait before the current handler has something to do.
  int MsUntilNextRule() const;
  // The loop's last step: status 5, socket closed.
  void Close();

  // --- Connection events ---
  // Connected: status 1, the login handler current.
  void OnConnected() override;
  // Accepted: status 2, the online handler restarted and current. Refused: nothing
  // changes, so the login handler goes on sending "LOGIN".
  void OnLoginResult(bool ok) override;
  int Reserved() override { return 0; }
  // The login handler's SendLogin.
  int SendLogin() override;
  // The payload cipher: the whole 8-byte blocks pass TEA, the last len mod 8 bytes stay
  // plain. Decode of nothing, or with a null pointer, is false.
  bool Encode(const char* src, char* dst, size_t len) override;
  bool Decode(const char* src, char* dst, size_t len) override;

  // The login handler's VQLoginCode.
  int GetLoginCode() const;

  // --- For maintainers; nothing in the library calls these ---
  // Takes a text and does nothing with it: 0.
  int DiscardText(const char* text);
  // A local date and time written as "YYYYMMDDhhmmss" (each number of at most its
  // width of digits) in seconds since 1970-01-01, daylight saving decided by the system;
  // -1 for null or a text without all six numbers.
  static int64_t ParseCompactDateTime(const char* text);

  // --- Dispatch (run thread) ---
  // One complete message: a reply is matched to its request, a push or deletion dispatched.
  void OnMessage(std::string_view message) override;
  // A matched reply: dispatched, then its outcome reported for the request that waits.
  void OnReplyForCode(int code, bool ok) override;
  // A matched reply goes to the current state handler first when it receives replies
  // (the login and online handlers do), then to the manager that owns its code; a push
  // to the managers that take its root or Data name; a deletion to those of its tag.
  // A body is parsed once for all its receivers.
  void DispatchResponse(int code);
  void DispatchError(int code);
  void DispatchPush(const std::string& data, const std::string& body);
  void DispatchDelete(const std::string& type, int id);

  // The table, for the request methods and callback setters that reach the managers.
  const VQManagerTable& Managers() const { return managers_; }
  // The task-parameter record, which keeps the task record's defaults.
  const QWLTask& TaskParameter() const { return taskParameter_.Get(); }
  // The terminal group manager, which only request methods reach.
  VQTerminalGroupManage& TerminalGroups() { return terminalGroups_; }
  VQNetState* CurrentHandler() const { return current_; }
  VQInitNetHandle* InitHandler() const { return init_.get(); }
  VQLoginHandle* LoginHandler() const { return login_.get(); }
  VQOnlineHandle* OnlineHandler() const { return online_.get(); }

 private:
  static void RunThreadBody(void* centre);
  // OnMessage without its guard: parse, classify, hand on.
  void Dispatch(std::string_view message);
  // The current handler as a receiver of replies, null when it receives none.
  VQBaseMgr* CurrentReceiver() const;

  // Made with the task record's defaults; nothing reads or writes it afterwards.
  xml::OwnedRecord<QWLTask> taskParameter_{tasks::kTaskRecord};
  VQManagerTable managers_;
  VQTerminalGroupManage terminalGroups_;  // outside the table: no reply is routed to it
  std::unique_ptr<VQInitNetHandle> init_;
  std::unique_ptr<VQLoginHandle> login_;
  std::unique_ptr<VQOnlineHandle> online_;
  VQNetState* current_ = nullptr;  // one of the three; run thread only
  std::unique_ptr<TeaCipher> cipher_;
  char keyText_[32] = {};
  std::atomic<bool> runStarted_{false};

  mutable std::mutex settingsMutex_;  // guards the server address and the current user
  std::string host_;
  int port_ = 0;
  uint32_t address_ = 0;  // resolved IPv4 address in host order; 0 when unresolved
  VQUserRecord currentUser_;
  std::atomic<bool> talkback_{false};
  std::atomic<int> talkbackId_{0};
};
