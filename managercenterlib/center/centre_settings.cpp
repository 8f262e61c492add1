// The settings a host gives a centre: the server's address, the user to log in as and the
// talkback mode, and the current-user record that an accepted login refreshes.
#include "center/manage_center.h"

#include <cstring>

#include "common/wipe.h"
#include "managers/user_manage.h"
#include "net/command_request.h"
#include "platform/socket.h"
#include "xml/xml_util.h"

int VQManageCenter::SetServerAddress(const char* host, int port) {
  if (!host || port < 1 || port > 65535) return -1;
  const size_t length = strnlen(host, kMaxHostLength + 1);
  if (length == 0 || length > kMaxHostLength) return -1;
  uint32_t address = 0;
  if (!platform::ResolveIpv4(host, &address)) address = 0;  // Connect refuses address 0
  std::lock_guard<std::mutex> hold(settingsMutex_);
  host_.assign(host, length);
  port_ = port;
  address_ = address;
  return 0;
}

int VQManageCenter::GetServerAddress(char* host, int* port) const {
  std::lock_guard<std::mutex> hold(settingsMutex_);
  if (host) std::memcpy(host, host_.c_str(), host_.size() + 1);
  if (port) *port = port_;
  return port_;
}

std::string VQManageCenter::GetServerHost() const {
  std::lock_guard<std::mutex> hold(settingsMutex_);
  return host_;
}

bool VQManageCenter::GetServerEndpoint(uint32_t* address, uint16_t* port) const {
  std::lock_guard<std::mutex> hold(settingsMutex_);
  if (address_ == 0) return false;  // unresolved: never connected to
  *address = address_;
  *port = static_cast<uint16_t>(port_ & 0xFFFF);
  return true;
}

int VQManageCenter::SetUserAndPassword(const char* user, const char* password) {
  if (!user || !password || !IsSafeHeaderValue(user) || !IsSafeHeaderValue(password)) return -1;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  VQUser& current = currentUser_.Get();
  WipeBytes(current.pw, sizeof current.pw);  // no byte of a longer old password stays behind
  xml::CopyBounded(current.name, user);
  xml::CopyBounded(current.pw, password);
  return 0;
}

void VQManageCenter::GetUserAndPassword(char* user, char* password) const {
  std::lock_guard<std::mutex> hold(settingsMutex_);
  const VQUser& current = currentUser_.Get();
  if (user) xml::CopyBounded(user, sizeof current.name - 1, current.name);
  if (password) xml::CopyBounded(password, sizeof current.pw - 1, current.pw);
}

bool VQManageCenter::GetLoginSettings(VQLoginSettings* settings) const {
  GetUserAndPassword(settings->user, settings->password);
  settings->talkback = talkback_;
  settings->talkbackId = talkbackId_;
  return true;
}

void VQManageCenter::CopyCurrentUser(VQUser* out) const {
  if (!out) return;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  std::memcpy(out, &currentUser_.Get(), sizeof(VQUser));
}

int VQManageCenter::SetCurrentUser(const VQUser* user) {
  if (!user) return -1;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  if (user != &currentUser_.Get()) CopyUser(currentUser_.Get(), *user);
  return 0;
}

int VQManageCenter::UpdateCurrentUserIfSame(VQUser* user) {
  if (!user) return -1;
  std::lock_guard<std::mutex> hold(settingsMutex_);
  VQUser& current = currentUser_.Get();
  if (user == &current || strncmp(user->name, current.name, sizeof current.name) != 0) return -1;
  MoveUser(current, *user);
  return 0;
}

void VQManageCenter::TakeLoginUser(const TiXmlNode* user, const char* password) {
  std::unique_ptr<VQUserRecord> parsed = VQUserManage::LoadTimeInstance().ParseUser(user);
  if (!parsed) return;
  if (password) xml::CopyBounded(parsed->Get().pw, password);
  UpdateCurrentUserIfSame(&parsed->Get());  // the record frees what it kept
}
