// Request methods of the terminals (table position 0).
#include <cstring>
#include <string>

#include "center/manage_center.h"
#include "managers/terminal_manage.h"

namespace {

using Terminals = VQTerminalManage;
// Shared by every request below, so that all of them address the same manager.
constexpr int kAt = VQTerminalManage::kTableIndex;

}  // namespace

// Posted, unlike the other requests of this file: the terminals arrive later through their list
// callback.
int VQManageCenter::GetTerminalList() {
  return Request<Terminals>(kAt, Terminals::kListCode, WaitMode::kPosted,
                            [](Terminals&, int cseq) { return Terminals::BuildGetListRequest(cseq); });
}

// Sets the present volume of one terminal; KeepTerminalVolume has a code of its own.
int VQManageCenter::SetTerminalVolume(int id, const char* type, int volume) {
  return Request<Terminals>(kAt, Terminals::kVolumeCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildSetVolumeRequest(cseq, type, id, volume);
  });
}

// Uses the same code as the single-terminal request; the builder takes an id array and its count
// instead of one id. The array is read through the caller's pointer, so it must stay valid until
// the call returns.
int VQManageCenter::SetTaskTerminalVolume(const int* ids, int count, const char* type, int volume) {
  return Request<Terminals>(kAt, Terminals::kVolumeCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildSetTerminalsVolumeRequest(cseq, type, ids, count, volume);
  });
}

int VQManageCenter::SetTerminalPower(int id, const char* type, unsigned char power) {
  return Request<Terminals>(kAt, Terminals::kPowerCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildSetPowerRequest(cseq, type, id, power);
  });
}

// The name is passed on untested. The rule in managercenter.h that a name with CR, LF or NUL is
// refused is not applied in this method.
int VQManageCenter::RenameTerminal(int id, const char* type, const char* name) {
  return Request<Terminals>(kAt, Terminals::kRenameCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildSetName(cseq, type, id, name);
  });
}

int VQManageCenter::DeleteTerminal(int id, const char* type) {
  return Request<Terminals>(kAt, Terminals::kDeleteCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildDeleteByType(cseq, type, id);
  });
}

// Takes the same arguments as SetTerminalPower but goes out under the keep code, so swapping the
// two compiles and sends a different request. In managercenter.h the keep requests go with
// defaultPower and defaultVolumn, the set requests with power and volume.
int VQManageCenter::KeepTerminalPower(int id, const char* type, unsigned char power) {
  return Request<Terminals>(kAt, Terminals::kKeepPowerCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildKeepPowerRequest(cseq, type, id, power);
  });
}

int VQManageCenter::KeepTerminalVolume(int id, const char* type, int volume) {
  return Request<Terminals>(kAt, Terminals::kKeepVolumeCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildKeepVolumeRequest(cseq, type, id, volume);
  });
}

// Hands the whole record to the builder, where the methods above pass single values.
int VQManageCenter::UpdateTerminal(const VQTerminal* terminal) {
  // Returns before Request is reached, so a null record does not take up the centre's one
  // connection.
  if (!terminal) return kSendNoRequest;
  return Request<Terminals>(kAt, Terminals::kUpdateCode, WaitMode::kWaits, [&](Terminals&, int cseq) {
    return Terminals::BuildUpdateRequest(cseq, terminal);
  });
}
