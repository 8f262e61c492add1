#include "net/command_request.h"

#include <charconv>
#include <cstring>

#include "common/wipe.h"

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

bool FitsLogin(const char* user, const char* passwd) {
  return std::strlen(OrEmpty(user)) <= VQCommandRequest::kMaxLoginField &&
         std::strlen(OrEmpty(passwd)) <= VQCommandRequest::kMaxLoginField;
}

}  // namespace

VQCommandRequest::~VQCommandRequest() { WipeString(&output_); }

void VQCommandRequest::StartLogin() {
  Start(kLoginLine);
  // Room for every header at once, so that no growing copy of the text holding the
  // password is freed unwiped.
  output_.reserve(kLoginCapacity);
}
void VQCommandRequest::StartOnline() { Start(kOnlineLine); }
void VQCommandRequest::StartSet() { Start(kSetLine); }
void VQCommandRequest::StartAdd() { Start(kAddLine); }
void VQCommandRequest::StartGet() { Start(kGetLine); }
void VQCommandRequest::StartRun() { Start(kRunLine); }
void VQCommandRequest::StartEnd() { Start(kEndLine); }
void VQCommandRequest::StartKeep() { Start(kKeepLine); }
void VQCommandRequest::StartDelete() { Start(kDeleteLine); }
void VQCommandRequest::StartOkReply() { Start(kOkStatusLine); }
void VQCommandRequest::StartErrorReply() { Start(kErrorStatusLine); }

void VQCommandRequest::AddTextHeader(const char* name, std::string_view value) {
  output_.append(name).append(value).append(kLineEnd);
}

void VQCommandRequest::AddIntHeader(const char* name, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  output_.append(name).append(digits, end).append(kLineEnd);
}

void VQCommandRequest::AddCSeq(int cseq) { AddIntHeader(kCSeqHeader, cseq); }

void VQCommandRequest::AddMissionNumber(int mission) { AddIntHeader(kMissionHeader, mission); }
void VQCommandRequest::AddContextLength(int length) { AddIntHeader(kContextLengthHeader, length); }
void VQCommandRequest::AddId(int id) { AddIntHeader(kIdHeader, id); }
void VQCommandRequest::AddVolume(int volume) { AddIntHeader(kVolumeHeader, volume); }
void VQCommandRequest::AddPower(unsigned char power) { AddIntHeader(kPowerHeader, power); }

void VQCommandRequest::AddOption(const int* values, int count) {
  if (!values && count > 0) return;
  output_.append(kOptionHeader);
  for (int i = 0; i < count; ++i) {
    if (i > 0) output_.push_back(',');
    char digits[12];
    output_.append(digits, std::to_chars(digits, digits + sizeof digits, values[i]).ptr);
  }
  output_.append(kLineEnd);
}

void VQCommandRequest::AddData(const char* data) { AddTextHeader(kDataHeader, OrEmpty(data)); }
void VQCommandRequest::AddMission(const char* mission) { AddTextHeader(kMissionHeader, OrEmpty(mission)); }
void VQCommandRequest::AddName(const char* name) { AddTextHeader(kNameHeader, OrEmpty(name)); }
void VQCommandRequest::AddPasswd(const char* passwd) { AddTextHeader(kPasswdHeader, OrEmpty(passwd)); }
void VQCommandRequest::AddType(const char* type) { AddTextHeader(kTypeHeader, OrEmpty(type)); }
void VQCommandRequest::AddUser(const char* user) { AddTextHeader(kUserHeader, OrEmpty(user)); }

void VQCommandRequest::EndHeaders() { output_.append(kLineEnd); }
void VQCommandRequest::AddBody(const char* body) { output_.append(OrEmpty(body)); }
void VQCommandRequest::AddBody(const std::string& body) { output_.append(body); }

void VQCommandRequest::AddFramedBody(const char* body, size_t length) {
  AddIntHeader(kContextLengthHeader, static_cast<long long>(length));
  EndHeaders();
  output_.append(body, length);
}

void VQCommandRequest::StartWithData(Starter start, int cseq, const char* data) {
  (this->*start)();
  AddCSeq(cseq);
  AddData(data);
}

void VQCommandRequest::StartWithTypeAndId(Starter start, int cseq, const char* type, int id) {
  (this->*start)();
  AddCSeq(cseq);
  AddType(type);
  AddId(id);
}

std::string VQCommandRequest::FinishWithBody(const char* body) {
  body = OrEmpty(body);
  AddFramedBody(body, std::strlen(body));
  return TakeRequest();
}

std::string VQCommandRequest::Finish() {
  EndHeaders();
  return TakeRequest();
}

std::string VQCommandRequest::BuildDataFirst(Starter start, int cseq, const std::string& data,
                                             const std::string& body) {
  (this->*start)();
  AddTextHeader(kDataHeader, data);
  AddCSeq(cseq);
  if (body.empty()) return Finish();
  AddFramedBody(body.data(), body.size());
  return TakeRequest();
}

std::string VQCommandRequest::BuildGet(int cseq, const char* data) {
  StartWithData(&VQCommandRequest::StartGet, cseq, data);
  return Finish();
}

std::string VQCommandRequest::BuildGetById(int cseq, const char* data, int id) {
  StartWithData(&VQCommandRequest::StartGet, cseq, data);
  AddId(id);
  return Finish();
}

std::string VQCommandRequest::BuildSetById(int cseq, const char* data, int id, const char* body) {
  StartWithData(&VQCommandRequest::StartSet, cseq, data);
  AddId(id);
  return FinishWithBody(body);
}

std::string VQCommandRequest::BuildDeleteByType(int cseq, const char* type, int id) {
  StartWithTypeAndId(&VQCommandRequest::StartDelete, cseq, type, id);
  return Finish();
}

std::string VQCommandRequest::BuildDeleteByData(int cseq, const char* data, int id) {
  StartWithData(&VQCommandRequest::StartDelete, cseq, data);
  AddId(id);
  return Finish();
}

std::string VQCommandRequest::BuildSetName(int cseq, const char* type, int id, const char* name) {
  StartWithTypeAndId(&VQCommandRequest::StartSet, cseq, type, id);
  AddName(name);
  return Finish();
}

std::string VQCommandRequest::BuildSetVolume(int cseq, const char* type, int id, int volume) {
  StartWithTypeAndId(&VQCommandRequest::StartSet, cseq, type, id);
  AddVolume(volume);
  return Finish();
}

std::string VQCommandRequest::BuildKeepVolume(int cseq, const char* type, int id, int volume) {
  StartWithTypeAndId(&VQCommandRequest::StartKeep, cseq, type, id);
  AddVolume(volume);
  return Finish();
}

std::string VQCommandRequest::BuildSetPower(int cseq, const char* type, int id, unsigned char power) {
  StartWithTypeAndId(&VQCommandRequest::StartSet, cseq, type, id);
  AddPower(power);
  return Finish();
}

std::string VQCommandRequest::BuildKeepPower(int cseq, const char* type, int id, unsigned char power) {
  StartWithTypeAndId(&VQCommandRequest::StartKeep, cseq, type, id);
  AddPower(power);
  return Finish();
}

std::string VQCommandRequest::BuildSetBody(int cseq, const char* data, const char* body) {
  StartWithData(&VQCommandRequest::StartSet, cseq, data);
  return FinishWithBody(body);
}

std::string VQCommandRequest::BuildAddBody(int cseq, const char* data, const char* body) {
  StartWithData(&VQCommandRequest::StartAdd, cseq, data);
  return FinishWithBody(body);
}

std::string VQCommandRequest::BuildLogin(int cseq, const char* user, const char* passwd) {
  if (!FitsLogin(user, passwd)) return std::string();
  StartLogin();
  AddCSeq(cseq);
  AddUser(user);
  AddPasswd(passwd);
  return Finish();
}

std::string VQCommandRequest::BuildTypedLogin(int cseq, const char* user, const char* passwd,
                                              const char* type, int id) {
  if (!FitsLogin(user, passwd) || (type && std::strlen(type) > kMaxLoginField)) return std::string();
  StartWithTypeAndId(&VQCommandRequest::StartLogin, cseq, type, id);
  AddUser(user);
  AddPasswd(passwd);
  return Finish();
}

std::string VQCommandRequest::BuildOnline(int cseq) {
  StartOnline();
  AddCSeq(cseq);
  return Finish();
}

std::string VQCommandRequest::BuildReplyOk(int cseq) {
  StartOkReply();
  AddCSeq(cseq);
  return Finish();
}

std::string VQCommandRequest::BuildReplyError(int cseq) {
  StartErrorReply();
  AddCSeq(cseq);
  return Finish();
}

std::string VQCommandRequest::BuildSetDataFirst(int cseq, std::string data, std::string body) {
  return BuildDataFirst(&VQCommandRequest::StartSet, cseq, data, body);
}

std::string VQCommandRequest::BuildGetDataFirst(int cseq, std::string data) {
  return BuildDataFirst(&VQCommandRequest::StartGet, cseq, data, std::string());
}

std::string VQCommandRequest::BuildGetDataFirstWithBody(int cseq, std::string data, std::string body) {
  return BuildDataFirst(&VQCommandRequest::StartGet, cseq, data, body);
}

std::string VQCommandRequest::BuildSetOption(const int* ids, int count, int cseq, const char* type,
                                             int volume) {
  StartSet();
  AddCSeq(cseq);
  AddType(type);
  AddOption(ids, count);
  AddVolume(volume);
  return Finish();
}

bool IsSafeHeaderValue(const char* text) {
  return !text || std::strpbrk(text, "\r\n") == nullptr;
}

bool IsSafeHeaderValue(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
