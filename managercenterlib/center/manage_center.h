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
#include <memory>
#include <string>

#include "center/manager_table.h"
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

  // --- The run loop (run thread) ---
  void Run() override;
  // The loop's first step: status 1, the connect handler current, the login restarted. A
  // stop requested before it stays requested.
  void Start();
  // One turn of the loop without its sleep (after Start): the current handler's Tick,
  // then ReceiveAndDispatch.
  void Turn();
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

  // --- Dispatch (run thread) ---
  // One complete message: a reply is matched to its request, a push or deletion dispatched.
  void OnMessage(const std::string& message) override;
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
  VQNetState* CurrentHandler() const { return current_; }
  VQInitNetHandle* InitHandler() const { return init_.get(); }
  VQLoginHandle* LoginHandler() const { return login_.get(); }
  VQOnlineHandle* OnlineHandler() const { return online_.get(); }

 private:
  static void RunThreadBody(void* centre);
  // OnMessage without its guard: parse, classify, hand on.
  void Dispatch(const std::string& message);
  // The current handler as a receiver of replies, null when it receives none.
  VQBaseMgr* CurrentReceiver() const;

  VQManagerTable managers_;
  std::unique_ptr<VQInitNetHandle> init_;
  std::unique_ptr<VQLoginHandle> login_;
  std::unique_ptr<VQOnlineHandle> online_;
  VQNetState* current_ = nullptr;  // one of the three; run thread only
  std::unique_ptr<TeaCipher> cipher_;
  char keyText_[32] = {};
  std::atomic<bool> runStarted_{false};
};
