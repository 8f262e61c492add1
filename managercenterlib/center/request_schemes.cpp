// Request methods of the schemes (table position 16), by kind.
#include "center/manage_center.h"

namespace {

using Schemes = VQSchemeManage;

bool IsKind(VQSchemeType kind) { return kind == kScheme || kind == kAmpScheme || kind == kPowerScheme; }

}  // namespace

int VQManageCenter::GetSchemeList(VQSchemeType kind) {
  if (!IsKind(kind)) return kSendNoRequest;
  return Request<Schemes>(Schemes::kTableIndex, Schemes::CodeOf(kind, Schemes::kList), WaitMode::kPosted,
                          [&](Schemes&, int cseq) { return Schemes::BuildGetListRequest(cseq, kind); });
}

int VQManageCenter::AddScheme(VQScheme* scheme, VQSchemeType kind) {
  if (!IsKind(kind)) return kSendNoRequest;
  return Request<Schemes>(
      Schemes::kTableIndex, Schemes::CodeOf(kind, Schemes::kAdd), WaitMode::kWaits,
      [&](Schemes&, int cseq) { return Schemes::BuildAddRequest(cseq, scheme, kind); },
      [&](Schemes&, const VQReplyCarried& reply) { scheme->Id = reply.id; });
}

int VQManageCenter::UpdateScheme(const VQScheme* scheme, VQSchemeType kind) {
  if (!IsKind(kind)) return kSendNoRequest;
  return Request<Schemes>(Schemes::kTableIndex, Schemes::CodeOf(kind, Schemes::kUpdate), WaitMode::kWaits,
                          [&](Schemes&, int cseq) { return Schemes::BuildUpdateRequest(cseq, scheme, kind); });
}

int VQManageCenter::DeleteScheme(const VQScheme* scheme, VQSchemeType kind) {
  if (!IsKind(kind)) return kSendNoRequest;
  // A reply without a scheme tells the host the id that this very delete named.
  const int id = scheme ? scheme->Id : 0;
  return Request<Schemes>(Schemes::kTableIndex, SentAs(Schemes::CodeOf(kind, Schemes::kDelete), id),
                          WaitMode::kWaits,
                          [&](Schemes&, int cseq) { return Schemes::BuildDeleteRequest(cseq, scheme, kind); });
}

int VQManageCenter::ToggleSchemeStatus(VQScheme* scheme, VQSchemeType kind) {
  if (!IsKind(kind)) return kSendNoRequest;
  return Request<Schemes>(Schemes::kTableIndex, Schemes::CodeOf(kind, Schemes::kUpdate), WaitMode::kWaits,
                          [&](Schemes&, int cseq) { return Schemes::BuildToggleStatusRequest(cseq, scheme, kind); });
}
