#include "managers/switch_power_manage.h"

#include "managers/msg_check.h"

namespace {

constexpr xml::Field kSwitchPowerFields[] = {
    xml::Int("id", XML_FIELD(VQSwitchPower, head.id)),
    xml::Text("name", XML_FIELD(VQSwitchPower, head.name), 128),
    xml::Text("memo", XML_FIELD(VQSwitchPower, memo)).ReadOnly(),
    xml::Int("status", XML_FIELD(VQSwitchPower, head.status)).ReadWith(&VQBaseMgr::ParseStatus),
    xml::Text("ip", XML_FIELD(VQSwitchPower, head.ip), 32),
    xml::Int("sw", XML_FIELD(VQSwitchPower, sw)),
};
constexpr xml::RecordDesc kSwitchPowerRecord = xml::Describe<VQSwitchPower>("SwitchPower", kSwitchPowerFields);

}  // namespace

VQSwitchPowerManage::VQSwitchPowerManage() : VQRecordManage(kSwitchPowerRecord) {
  SetOwnedCodes({kListCode, kDeleteCode, kRenameCode, kUpdateCode});
  SetPushRoots({kVQMsgSwitchPowerList});
  SetTag(kType);
}

std::string VQSwitchPowerManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, "SwitchPowerList"); }

std::string VQSwitchPowerManage::BuildDeleteRequest(int cseq, int id) { return BuildDeleteByType(cseq, kType, id); }

std::string VQSwitchPowerManage::BuildRenameRequest(int cseq, int id, const char* name) {
  return BuildSetName(cseq, kType, id, name);
}

std::string VQSwitchPowerManage::BuildUpdateRequest(int cseq, const VQSwitchPower* device) {
  if (!device) return {};
  return BuildSetById(cseq, "SwitchPower", device->head.id, BuildSwitchPowerXml(device));
}

std::string VQSwitchPowerManage::BuildSwitchPowerXml(const VQSwitchPower* device) {
  return xml::BuildRecordDocument(kSwitchPowerRecord, device);
}

std::unique_ptr<xml::OwnedRecord<VQSwitchPower>> VQSwitchPowerManage::ParseFirstSwitchPower(const TiXmlDocument& doc) {
  return xml::ReadFirstRow<VQSwitchPower>(kSwitchPowerRecord, xml::TopLevel(doc, "SwitchPowerList"));
}

void VQSwitchPowerManage::OnResponse(int code, const VQReceived& reply) {
  if (code != kListCode) {
    ReplyArrived();
    return;
  }
  // Without a "SwitchPowerList" the host hears nothing.
  xml::RecordArray<VQSwitchPower> devices = ReadList(reply.doc, "SwitchPowerList");
  VQSwitchPowerListCallback list = GetListCallback();
  if (!devices.made() || !list) return;
  const VQSwitchPowerList object{devices.size() > 0 ? devices.data() : nullptr, devices.size()};
  list(&object);
}

void VQSwitchPowerManage::OnPush(const VQReceived& push) { TellEachRow(push.doc, "SwitchPowerList"); }
