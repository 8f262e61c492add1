#include "managers/captrue_manage.h"

#include "managers/msg_check.h"

namespace {

constexpr xml::Field kCapFields[] = {
    xml::Int("id", XML_FIELD(VQCap, head.id)),
    xml::Text("name", XML_FIELD(VQCap, head.name), 128),
    xml::Int("level", XML_FIELD(VQCap, level)),
    xml::Text("ip", XML_FIELD(VQCap, head.ip), 32),
    xml::Int("status", XML_FIELD(VQCap, head.status)).ReadWith(&VQBaseMgr::ParseStatus),
    xml::Int("quality", XML_FIELD(VQCap, quality)),
};
constexpr xml::RecordDesc kCapRecord = xml::Describe<VQCap>("Cap", kCapFields);

}  // namespace

VQCaptrueManage::VQCaptrueManage() : VQRecordManage(kCapRecord) {
  SetOwnedCodes({kListCode, kRenameCode, kDeleteCode});
  SetPushRoots({kVQMsgCapList});
  SetTag(kTag);
}

std::string VQCaptrueManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, "CapList"); }

std::string VQCaptrueManage::BuildRenameRequest(int cseq, int id, const char* name) {
  return BuildSetName(cseq, kType, id, name);
}

std::string VQCaptrueManage::BuildDeleteRequest(int cseq, int id) { return BuildDeleteByType(cseq, kType, id); }

std::string VQCaptrueManage::BuildUpdateRequest(int cseq, const VQCap* cap) {
  if (!cap) return {};
  return BuildSetById(cseq, "Cap", cap->head.id, BuildCapXml(cap));
}

std::string VQCaptrueManage::BuildCapXml(const VQCap* cap) { return xml::BuildRecordDocument(kCapRecord, cap); }

std::unique_ptr<xml::OwnedRecord<VQCap>> VQCaptrueManage::ParseFirstCap(const TiXmlDocument& doc) {
  return xml::ReadFirstRow<VQCap>(kCapRecord, xml::TopLevel(doc, "CapList"));
}

void VQCaptrueManage::OnResponse(int code, const VQReceived& reply) {
  if (code != kListCode) {
    ReplyArrived();
    return;
  }
  // An empty list still gives an array (of no records); a missing one gives none.
  xml::RecordArray<VQCap> caps = ReadList(reply.doc, "CapList");
  if (VQCapListCallback list = GetListCallback()) list(caps.data(), caps.size());
}

void VQCaptrueManage::OnPush(const VQReceived& push) { TellEachRow(push.doc, "CapList"); }
