#include "net/login_handle.h"

#include <algorithm>

#include "net/command_request.h"
#include "net/net_manage.h"
#include "net/wipe.h"
#include "xml/xml_util.h"
#include "xml/xml_wipe.h"

VQLoginHandle::VQLoginHandle(VQNetManage* owner) : VQNetState(owner) { SetOwnedCodes({kLoginRequestCode}); }

void VQLoginHandle::Restart() {
  loginCode_ = kLoginNoAnswer;
  ResetTimes();
}

void VQLoginHandle::SendOnNextTick() { SetDeadline(VQNetManage::Now() - 1); }

void VQLoginHandle::Tick() {
  if (IdleTooLong()) StopOwner(VQStopReason::kLoginLimit);  // the step goes on
  if (DeadlinePassed()) {
    SetDeadline(VQNetManage::Now() + kRepeatSeconds);
    SendLogin();
  }
}

int64_t VQLoginHandle::NextDueSecond() const { return std::min(DeadlineSecond(), IdleLimitSecond()); }

std::string VQLoginHandle::BuildLogin(int cseq, const char* user, const char* password) {
  return VQCommandRequest().BuildLogin(cseq, user, password);
}

std::string VQLoginHandle::BuildTalkbackLogin(int cseq, const char* user, const char* password,
                                              int talkbackId) {
  return VQCommandRequest().BuildTypedLogin(cseq, user, password, kTalkbackType, talkbackId);
}

int VQLoginHandle::SendLogin() {
  VQNetManage* owner = Owner();
  if (!owner) return -1;
  const int cseq = owner->NextCSeq();
  VQLoginSettings login;
  if (!owner->GetLoginSettings(&login)) return -1;
  if (!IsSafeHeaderValue(login.user) || !IsSafeHeaderValue(login.password)) return -1;
  std::string text = login.talkback ? BuildTalkbackLogin(cseq, login.user, login.password, login.talkbackId)
                                    : BuildLogin(cseq, login.user, login.password);
  const int result = owner->SendRequest(text, kLoginRequestCode);
  WipeString(&text);
  return result;
}

int VQLoginHandle::ParseLoginReply(const std::string& body) {
  TiXmlDocument doc;
  xml::Parse(doc, body);
  const int result = ParseLoginReply(doc);
  xml::WipeTree(&doc);  // the user it carries may hold a password
  return result;
}

int VQLoginHandle::ParseLoginReply(const TiXmlDocument& doc) {
  const TiXmlNode* login = xml::TopLevel(doc, "Login");
  if (!login || !login->FirstChild()) return -1;
  // The owner takes over the user only when it names the current user.
  if (Owner()) Owner()->TakeLoginUser(login->FirstChild());
  return 0;
}

void VQLoginHandle::OnResponse(int code, const std::string& body) {
  if (code != kLoginRequestCode) return;
  SetLastActive(VQNetManage::Now());
  ParseLoginReply(body);
  if (Owner()) Owner()->OnLoginResult(true);
  loginCode_ = kLoginAccepted;
}

void VQLoginHandle::OnError(int code) {
  if (code != kLoginRequestCode) return;
  if (Owner()) Owner()->OnLoginResult(false);
  loginCode_ = kLoginRefused;
}
