#include "managers/level_manage.h"

#include <algorithm>

#include "managers/msg_check.h"
#include "net/command_request.h"
#include "xml/xml_util.h"

namespace {

constexpr char kList[] = "LevelList";

constexpr xml::Field kLevelFields[] = {
    xml::UInt16("id", XML_FIELD(VQLevel, id)).Default(65535),
    xml::Text("name", XML_FIELD(VQLevel, name)),
    xml::UInt16("lv", XML_FIELD(VQLevel, lv)).Default(10),
    xml::UInt16("type", XML_FIELD(VQLevel, type)).Default(1),
};
constexpr xml::RecordDesc kLevelRecord = xml::Describe<VQLevel>("Level", kLevelFields);

}  // namespace

VQLevelManage::VQLevelManage() : VQRecordManage(kLevelRecord) {
  SetOwnedCodes({kListCode, kAddCode, kUpdateCode, kSetListCode, kDeleteCode});
  SetPushRoots({kVQMsgLevelList, kVQMsgLevel});
}

std::string VQLevelManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, kList); }

std::string VQLevelManage::BuildAddRequest(int cseq, const VQLevel* level) {
  return BuildAddBody(cseq, kLevelRecord.element, BuildLevelXml(level));
}

std::string VQLevelManage::BuildUpdateRequest(int cseq, const VQLevel* level) {
  if (!level) return {};
  return BuildSetById(cseq, kLevelRecord.element, level->id, BuildLevelXml(level));
}

std::string VQLevelManage::BuildSetListRequest(int cseq, const VQLevel* levels, int count) {
  const std::string body = BuildLevelListXml(levels, count);
  if (body.empty()) return {};
  return VQCommandRequest().BuildSetBody(cseq, kList, body.c_str());
}

std::string VQLevelManage::BuildDeleteRequest(int cseq, int id) {
  return BuildDeleteByType(cseq, kLevelRecord.element, id);
}

std::string VQLevelManage::BuildLevelXml(const VQLevel* level) {
  return xml::BuildRecordDocument(kLevelRecord, level);
}

std::string VQLevelManage::BuildLevelListXml(const VQLevel* levels, int count) {
  return xml::BuildListDocument(kLevelRecord, kList, levels, static_cast<size_t>(std::max(count, 0)));
}

void VQLevelManage::OnResponse(int code, const VQReceived& reply) {
  if (code != kListCode) return;
  TellList(ReadList(reply.doc, kList));
}

void VQLevelManage::OnPush(const VQReceived& push) {
  if (push.root == kVQMsgLevelList) {
    TellList(ReadList(push.doc, kList));
  } else {
    TellRecordIn(push.doc);
  }
}

std::optional<VQLevel> VQLevelManage::ParseSingleLevel(const std::string& body) {
  xml::OwnedRecord<VQLevel> level(kLevelRecord);
  if (!xml::ReadRecordDocument(body, kLevelRecord.element, level)) return std::nullopt;
  return level.Get();
}
