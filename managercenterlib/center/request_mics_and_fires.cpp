// Request methods of the microphones (table position 1) and the fire inputs (4).
#include <cstring>

#include "center/manage_center.h"
#include "managers/fire_manage.h"
#include "managers/mic_manage.h"

namespace {

using Mics = VQMicManage;
using Fires = VQFireManage;
constexpr int kMicsAt = VQMicManage::kTableIndex;
constexpr int kFiresAt = VQFireManage::kTableIndex;

}  // namespace

int VQManageCenter::GetMicList() {
  return Request<Mics>(kMicsAt, Mics::kListCode, WaitMode::kPosted,
                       [](Mics&, int cseq) { return Mics::BuildGetListRequest(cseq); });
}

int VQManageCenter::GetMicById(int id) {
  return Request<Mics>(kMicsAt, Mics::kOneCode, WaitMode::kWaits,
                       [&](Mics&, int cseq) { return Mics::BuildGetByIdRequest(cseq, id); });
}

int VQManageCenter::RenameMic(int id, const char* name) {
  return Request<Mics>(kMicsAt, Mics::kRenameCode, WaitMode::kWaits,
                       [&](Mics&, int cseq) { return Mics::BuildRenameRequest(cseq, id, name); });
}

int VQManageCenter::UpdateMic(const VQMic* mic) {
  return Request<Mics>(kMicsAt, Mics::kUpdateCode, WaitMode::kWaits,
                       [&](Mics&, int cseq) { return Mics::BuildUpdateRequest(cseq, mic); });
}

int VQManageCenter::SendMicAlarm(const VQMicAlarm* alarm) {
  if (!alarm) return kSendNoRequest;
  // The host's message need not end within its field: the copy's does.
  VQMicAlarm bounded = *alarm;
  bounded.msg[sizeof bounded.msg - 1] = '\0';
  return Request<Mics>(kMicsAt, Mics::kUpdateCode, WaitMode::kWaits,
                       [&](Mics&, int cseq) { return Mics::BuildAlarmRequest(cseq, &bounded); });
}

int VQManageCenter::DeleteMic(int id) {
  return Request<Mics>(kMicsAt, Mics::kDeleteCode, WaitMode::kWaits,
                       [&](Mics&, int cseq) { return Mics::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::MicBroadcast(int micId, const int32_t* terminalIds, int count) {
  return Request<Mics>(kMicsAt, Mics::kBroadcastCode, WaitMode::kWaits, [&](Mics&, int cseq) {
    return Mics::BuildMicBroadcastRequest(cseq, micId, terminalIds, count);
  });
}

int VQManageCenter::MicCall(int micId, int calledId) {
  return Request<Mics>(kMicsAt, Mics::kCallCode, WaitMode::kWaits,
                       [&](Mics&, int cseq) { return Mics::BuildMicCallRequest(cseq, micId, calledId); });
}

int VQManageCenter::GetFireList() {
  return Request<Fires>(kFiresAt, Fires::kListCode, WaitMode::kPosted,
                        [](Fires&, int cseq) { return Fires::BuildGetListRequest(cseq); });
}

int VQManageCenter::GetFireById(int id) {
  return Request<Fires>(kFiresAt, Fires::kOneCode, WaitMode::kWaits,
                        [&](Fires&, int cseq) { return Fires::BuildGetByIdRequest(cseq, id); });
}

int VQManageCenter::DeleteFire(int id) {
  return Request<Fires>(kFiresAt, Fires::kDeleteCode, WaitMode::kWaits,
                        [&](Fires&, int cseq) { return Fires::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::RenameFire(int id, const char* name) {
  return Request<Fires>(kFiresAt, Fires::kRenameCode, WaitMode::kWaits,
                        [&](Fires&, int cseq) { return Fires::BuildRenameRequest(cseq, id, name); });
}

int VQManageCenter::UpdateFire(const VQFire* fire) {
  return Request<Fires>(kFiresAt, Fires::kUpdateCode, WaitMode::kWaits,
                        [&](Fires&, int cseq) { return Fires::BuildUpdateRequest(cseq, fire); });
}
