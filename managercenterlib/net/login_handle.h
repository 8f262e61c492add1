// The log-in state: sends "LOGIN" every 20 s until a login is accepted, takes over the
// user record that the accepting reply carries, and keeps the login code that the host
// reads. More than 360 s without an accepted login stops the connection.
#pragma once

#include <atomic>
#include <string>

#include <tinyxml.h>

#include "net/base_mgr.h"
#include "net/net_state.h"

// The login state that the host reads.
enum VQLoginCode : int {
  kLoginNoAnswer = 1,  // no login answer yet
  kLoginRefused = 6,   // the last "LOGIN" was answered with "QWL/1.0 400 Error"
  kLoginAccepted = 7,  // the last "LOGIN" was answered with "QWL/1.0 200 OK"
};

class VQLoginHandle : public VQNetState, public VQBaseMgr {
 public:
  // "LOGIN" goes out again this many seconds after the previous one.
  static constexpr int kRepeatSeconds = 20;
  // The Type text of a talkback client's login.
  static constexpr char kTalkbackType[] = "TALKBACKMGR";

  explicit VQLoginHandle(VQNetManage* owner);

  // Login code 1, timers reset: the first "LOGIN" goes out once the clock has passed
  // this second.
  void Restart();
  // The next Tick sends "LOGIN" (the owner calls it once connected); the repeats stay
  // kRepeatSeconds apart.
  void SendOnNextTick();
  void Tick() override;
  // The next "LOGIN" or the idle limit, whichever comes first.
  int64_t NextDueSecond() const override;
  // Builds "LOGIN" from the owner's login settings (the talkback form when its talkback
  // flag is set) and sends it outside the busy rule: 0 or 4; -1 without an owner or
  // settings, or when the user or password cannot stand in a header line.
  int SendLogin();

  static std::string BuildLogin(int cseq, const char* user, const char* password);
  static std::string BuildTalkbackLogin(int cseq, const char* user, const char* password, int talkbackId);

  // Hands the user of a "Login" body to the owner, which takes it over when it names the
  // current user: 0; -1 when the body holds no user. The password is read from the text
  // itself and never reaches the parser; the parsed body is wiped.
  int ParseLoginReply(const std::string& body);
  // The same for a parsed body, whose user's password, when not null, is `password`.
  int ParseLoginReply(const TiXmlDocument& doc, const char* password);
  int GetLoginCode() const { return loginCode_.load(); }

  void OnResponse(int code, const VQReceived& reply) override;
  void OnError(int code) override;
  void OnPush(const VQReceived& /*push*/) override {}
  void OnDelete(int /*id*/) override {}
  void OnItemDeleted(int /*id*/) override {}

 private:
  std::atomic<int> loginCode_{kLoginNoAnswer};  // read by host threads
};
