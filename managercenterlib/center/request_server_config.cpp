// Request methods of the server's own configuration (table position 20). Each request is
// a row of the manager's table of shapes, which also gives its code; all of them wait.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "center/manage_center.h"
#include "managers/server_config_manage.h"

namespace {

using Config = VQServerConfigManage;

int CodeOf(Config::Request request) { return Config::kShapes[request].code; }

// The builder of a row that carries `text`, or nothing.
auto Row(Config::Request request, const char* text) {
  return [request, text](Config&, int cseq) { return Config::BuildRequest(request, cseq, text); };
}

}  // namespace

int VQManageCenter::GetNetworkSettings() {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kGetNetwork), WaitMode::kWaits, Row(Config::kGetNetwork, nullptr));
}

int VQManageCenter::GetDateTime() {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kGetDateTime), WaitMode::kWaits, Row(Config::kGetDateTime, nullptr));
}

int VQManageCenter::GetMediaDir() {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kGetMediaDir), WaitMode::kWaits, Row(Config::kGetMediaDir, nullptr));
}

int VQManageCenter::SetMediaDir(const char* directory) {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kSetMediaDir), WaitMode::kWaits, Row(Config::kSetMediaDir, directory));
}

int VQManageCenter::GetDirectory(const char* path) {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kGetDirectory), WaitMode::kWaits, Row(Config::kGetDirectory, path));
}

int VQManageCenter::GetStorageInfo() {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kGetStorageInfo), WaitMode::kWaits, Row(Config::kGetStorageInfo, nullptr));
}

int VQManageCenter::FormatStorage(const char* target) {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kFormatStorage), WaitMode::kWaits, Row(Config::kFormatStorage, target));
}

int VQManageCenter::RestartServer() {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kRestartServer), WaitMode::kWaits, Row(Config::kRestartServer, nullptr));
}

int VQManageCenter::SetMachineName(const char* name) {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kSetMachineName), WaitMode::kWaits, Row(Config::kSetMachineName, name));
}


int VQManageCenter::SetNetworkSettings(const VQNetworkSettings* settings) {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kSetNetwork), WaitMode::kWaits,
                         [&](Config&, int cseq) { return Config::BuildSetNetworkRequest(cseq, settings); });
}

int VQManageCenter::SetDateTime(int64_t time) {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kSetDateTime), WaitMode::kWaits,
                         [&](Config&, int cseq) { return Config::BuildSetDateTimeRequest(cseq, time); });
}

int VQManageCenter::GetMachineName() {
  return Request<Config>(Config::kTableIndex, CodeOf(Config::kGetMachineName), WaitMode::kWaits,
                         [](Config& config, int cseq) { return config.BuildGetMachineNameRequest(cseq); });
}

int VQManageCenter::GetServerName(char** out, int /*unused*/) {
  if (!out) return kSendNoRequest;
  return Request<Config>(
      Config::kTableIndex, CodeOf(Config::kGetMachineName), WaitMode::kWaits,
      [](Config& config, int cseq) { return config.BuildGetMachineNameRequest(cseq); },
      [out](Config&, const VQReplyCarried& reply) {
        char* name = static_cast<char*>(std::calloc(kServerNameSize, 1));
        if (!name) return;
        const std::string& text = reply.text;
        std::memcpy(name, text.data(), std::min(text.size(), kServerNameSize - 1));
        *out = name;
      });
}
