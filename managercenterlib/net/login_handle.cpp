#include "net/login_handle.h"

#include "managers/user_manage.h"
#include "xml/xml_util.h"
#include "net/command_request.h"
#include "net/net_manage.h"
#include "net/wipe.h"

VQLoginHandle::VQLoginHandle(VQNetManage* owner) : VQNetState(owner) { SetOwnedCodes({kLoginRequestCode}); }

void VQLoginHandle::Restart() {
  loginCode_ = kLoginNoAnswer;
  ResetTimes();
}

void VQLoginHandle::Tick() {
  if (IdleTooLong()) StopOwner();  // the step goes on
  if (DeadlinePassed()) {
    SetDeadline(VQNetManage::Now() + kRepeatSeconds);
    SendLogin();
  }
}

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
  char user[sizeof VQUser::name] = {};
  char password[sizeof VQUser::pw] = {};
  owner->GetUserAndPassword(user, password);
  int result = -1;
  if (IsSafeHeaderValue(user) && IsSafeHeaderValue(password)) {
    std::string text = owner->IsTalkback()
                           ? BuildTalkbackLogin(cseq, user, password, owner->GetTalkbackId())
                           : BuildLogin(cseq, user, password);
    result = owner->SendRequest(text, kLoginRequestCode);
    WipeString(&text);
  }
  WipeBytes(password, sizeof password);
  return result;
}

int VQLoginHandle::ParseLoginReply(const std::string& body) {
  TiXmlDocument doc;
  xml::Parse(doc, body);
  const TiXmlNode* login = xml::TopLevel(doc, "Login");
  if (!login) return -1;
  std::unique_ptr<VQUserRecord> user = VQUserManage::LoadTimeInstance().ParseUser(login->FirstChild());
  if (!user) return -1;
  // Only a reply naming the current user is taken over, id lists included; the parsed
  // record then holds nothing more to free.
  if (Owner()) Owner()->UpdateCurrentUserIfSame(&user->Get());
  return 0;
}

void VQLoginHandle::OnResponse(int code, const VQReceived& reply) {
  if (code != kLoginRequestCode) return;
  SetLastActive(VQNetManage::Now());
  ParseLoginReply(reply.body);
  if (Owner()) Owner()->OnLoginResult(true);
  loginCode_ = kLoginAccepted;
}

void VQLoginHandle::OnError(int code) {
  if (code != kLoginRequestCode) return;
  if (Owner()) Owner()->OnLoginResult(false);
  loginCode_ = kLoginRefused;
}
