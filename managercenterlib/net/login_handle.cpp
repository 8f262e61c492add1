#include "net/login_handle.h"

#include <algorithm>
#include <cctype>

#include "common/wipe.h"
#include "net/command_request.h"
#include "net/net_manage.h"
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

namespace {

// Takes the value of the first plain "pw" attribute out of `text` into `*password` and
// puts as many '*' in its place, so that the parser never holds the password: its
// growing copies of a value would be freed unwiped. A value with a reference stays for the
// parser to read (false).
bool TakePasswordOut(VQSecureString* text, VQSecureString* password) {
  for (size_t at = text->find("pw="); at != VQSecureString::npos; at = text->find("pw=", at + 3)) {
    if (at == 0 || !std::isspace(static_cast<unsigned char>((*text)[at - 1])) || at + 3 >= text->size()) continue;
    const char quote = (*text)[at + 3];
    if (quote != '"' && quote != '\'') continue;
    const size_t from = at + 4;
    const size_t to = text->find(quote, from);
    if (to == VQSecureString::npos) return false;
    if (text->find('&', from) < to) return false;
    password->assign(*text, from, to - from);
    std::fill(text->begin() + static_cast<std::ptrdiff_t>(from), text->begin() + static_cast<std::ptrdiff_t>(to), '*');
    return true;
  }
  return false;
}

}  // namespace

int VQLoginHandle::ParseLoginReply(const std::string& body) {
  VQSecureString text(body.data(), body.size());
  VQSecureString password;
  const bool takenOut = TakePasswordOut(&text, &password);
  TiXmlDocument doc;
  xml::Parse(doc, text.c_str());
  const int result = ParseLoginReply(doc, takenOut ? password.c_str() : nullptr);
  xml::WipeTree(&doc);  // whatever else it holds
  return result;
}

int VQLoginHandle::ParseLoginReply(const TiXmlDocument& doc, const char* password) {
  const TiXmlNode* login = xml::TopLevel(doc, "Login");
  if (!login || !login->FirstChild()) return -1;
  // The owner takes over the user only when it names the current user.
  if (Owner()) Owner()->TakeLoginUser(login->FirstChild(), password);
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
