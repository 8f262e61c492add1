// A small stand-in for the manage centre, for tests of the control connection: the
// payload cipher, the dispatch of messages to the state handlers and to test receivers,
// and the run loop (Tick, Receive, OnData, sleep 10 ms). Tests either turn it by hand
// (Turn, TurnUntil) or run it on a thread of its own (StartThread).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/base_mgr.h"
#include "net/login_handle.h"
#include "net/net_manage.h"
#include "net/online_handle.h"
#include "net/tea_cipher.h"

// Records the replies to its own codes and every push and deletion; `onResponse` and `onError`, when set, run inside the
// fan-out (a test may signal the reply slot there or hold the fan-out up).
class RecordingReceiver : public VQBaseMgr {
 public:
  explicit RecordingReceiver(std::initializer_list<int> codes = {}, std::string tag = std::string());

  void OnResponse(int code, const std::string& body) override;
  void OnPushData(const std::string& body) override;
  void OnError(int code) override;
  void OnItemDeleted(int id) override;

  std::function<void(int code)> onResponse;
  std::function<void(int code)> onError;

  // "response <code>", "error <code>" (owned codes only), "push <body>", "deleted <id>", in order.
  std::vector<std::string> Events() const;

 private:
  void Record(std::string event);

  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

class TestConnection : public VQNetManage {
 public:
  TestConnection();
  ~TestConnection() override;  // ends a run thread first

  // The run loop of the centre.
  void Run() override;
  // Its first step: status 1, the connect handler current, the login handler restarted.
  void Start();
  // One turn without the sleep: Tick of the current handler (none before Start), then
  // Receive and OnData.
  void Turn();
  // Turns until `done` holds (true) or about `timeoutMs` of real time passed (false).
  bool TurnUntil(const std::function<bool()>& done, int timeoutMs = 3000);
  // The loop's last step: status 5, socket closed.
  void Close();

  void StartThread();
  void JoinThread();
  bool RunEnded() const { return runEnded_; }

  void OnConnected() override;
  void OnLoginResult(bool ok) override;
  void OnReplyForCode(int code, bool ok) override;
  void OnMessage(const std::string& message) override;
  int Reserved() override { return 0; }
  int SendLogin() override { return login_.SendLogin(); }
  bool Encode(const char* src, char* dst, size_t len) override;
  bool Decode(const char* src, char* dst, size_t len) override;

  // Receivers that the fan-out reaches after the current state handler.
  void AddReceiver(VQBaseMgr* receiver) { receivers_.push_back(receiver); }

  VQInitNetHandle& InitHandler() { return init_; }
  VQLoginHandle& LoginHandler() { return login_; }
  VQOnlineHandle& OnlineHandler() { return online_; }
  VQNetState* Current() const { return current_.load(); }

  // Every message dispatched, in order.
  std::vector<std::string> Dispatched() const;

 private:
  TeaCipher cipher_;
  VQInitNetHandle init_;
  VQLoginHandle login_;
  VQOnlineHandle online_;
  std::atomic<VQNetState*> current_{nullptr};
  std::vector<VQBaseMgr*> receivers_;
  mutable std::mutex mutex_;
  std::vector<std::string> dispatched_;
  std::thread thread_;
  std::atomic<bool> runEnded_{false};
};

// The cipher key text of the test build.
const char* TestCipherKey();
