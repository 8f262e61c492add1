#include "managers/fire_manage.h"

#include "managers/kept_rows.h"
#include "managers/msg_check.h"
#include "managers/task_record.h"
#include "xml/xml_util.h"

namespace {

constexpr char kListElement[] = "FireList";
constexpr char kRegionList[] = "FireRegion";

constexpr xml::Field kFireRegionFields[] = {
    xml::Int("i", XML_FIELD(VQFireRegion, i)),
    xml::Text("m", XML_FIELD(VQFireRegion, m)),
    // Read by ReadRegionTerminals: a row without an "i" gives no terminal.
    xml::IdList(nullptr, "Term", "i", XML_FIELD(VQFireRegion, task.terminal_ids),
                XML_FIELD(VQFireRegion, task.terminal_count))
        .WriteOnly(),
};
constexpr xml::RecordDesc kFireRegionRecord = xml::Describe<VQFireRegion>("r", kFireRegionFields);

constexpr xml::Field kFireFields[] = {
    xml::Int("id", XML_FIELD(VQFire, head.id)),
    xml::Text("name", XML_FIELD(VQFire, head.name), 128),
    xml::Int("status", XML_FIELD(VQFire, head.status)).ReadWith(&VQBaseMgr::ParseStatus),
    xml::Text("ip", XML_FIELD(VQFire, head.ip), 32),
    xml::Text("memo", XML_FIELD(VQFire, memo)).ReadOnly(),
    xml::Int("FireStatus", XML_FIELD(VQFire, FireStatus)).ReadOnly(),
    xml::Int("type", XML_FIELD(VQFire, fireType)).ReadOnly(),
    // Every element of the "FireRegion" is a region, whatever its name.
    xml::RecordList<VQFireRegion>("r", kFireRegionRecord, XML_FIELD(VQFire, regions), XML_FIELD(VQFire, regionCount))
        .InList(kRegionList)
        .AnyRowName()
        .AtMost(VQ_MAX_FIRE_REGIONS),
};
constexpr xml::RecordDesc kFireRecord = xml::Describe<VQFire>("Fire", kFireFields);

// A region's task is a new task holding the "i" of each element of the region that has one.
void ReadRegionTerminals(const TiXmlElement* row, VQFireRegion& region) {
  tasks::InitTask(region.task);
  int count = 0;
  region.task.terminal_ids = xml::ReadIdsOfRowsWith(xml::FirstRow(row, nullptr), "i", xml::kMaxRows, count);
  region.task.terminal_count = static_cast<uint32_t>(count);
}

// What the table does not read: whether there is a "FireRegion", and each region's task.
void ReadFireExtras(const TiXmlElement* element, VQFire& fire) {
  const TiXmlNode* regions = xml::FirstChild(element, kRegionList);
  fire.hasRegion = regions && regions->ToElement() ? 1 : 0;
  const TiXmlElement* row = xml::FirstRow(regions, nullptr);
  for (int i = 0; i < fire.regionCount; ++i, row = xml::NextRow(row, nullptr)) ReadRegionTerminals(row, fire.regions[i]);
}

}  // namespace

VQFireManage::VQFireManage() : VQOneAndPushedManage(kFireRecord) {
  SetOwnedCodes({kListCode, kOneCode, kDeleteCode, kRenameCode, kUpdateCode});
  SetPushRoots({kVQMsgFireList});
  SetTag(kTag);
}

std::string VQFireManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, kListElement); }

std::string VQFireManage::BuildGetByIdRequest(int cseq, int id) { return BuildGetById(cseq, "Fire", id); }

std::string VQFireManage::BuildDeleteRequest(int cseq, int id) { return BuildDeleteByType(cseq, kTag, id); }

std::string VQFireManage::BuildRenameRequest(int cseq, int id, const char* name) {
  return BuildSetName(cseq, kTag, id, name);
}

std::string VQFireManage::BuildUpdateRequest(int cseq, const VQFire* fire) {
  if (!fire) return {};
  return BuildSetById(cseq, "Fire", fire->head.id, BuildFireXml(fire));
}

std::string VQFireManage::BuildFireXml(const VQFire* fire) { return xml::BuildRecordDocument(kFireRecord, fire); }

void VQFireManage::ParseFire(const TiXmlElement* element, VQFire& fire) {
  xml::ReadRecordWithExtras(kFireRecord, element, fire, &ReadFireExtras);
}

std::unique_ptr<xml::OwnedRecord<VQFire>> VQFireManage::ParseFirstFire(const TiXmlDocument& doc) {
  auto fire = std::make_unique<xml::OwnedRecord<VQFire>>(kFireRecord);
  if (const TiXmlElement* first = xml::FirstRow(xml::TopLevel(doc, kListElement), nullptr)) ParseFire(first, fire->Get());
  return fire;
}

xml::RecordArray<VQFire> VQFireManage::ParseFireList(const TiXmlDocument& doc) {
  return xml::ReadRowsWithExtras<VQFire>(kFireRecord, xml::TopLevel(doc, kListElement), &ReadFireExtras);
}

void VQFireManage::OnResponse(int code, const VQReceived& reply) {
  if (code == kListCode) {
    // An empty list still gives an array (of no records); a missing one gives none.
    xml::RecordArray<VQFire> fires = ParseFireList(reply.doc);
    if (VQFireListCallback list = GetListCallback()) list(fires.data(), fires.size());
    return;
  }
  if (code == kOneCode) OnPush(reply);
  ReplyArrived();
}

void VQFireManage::OnPush(const VQReceived& push) {
  for (const VQFire& fire : ParseFireList(push.doc)) TellRecord(fire);
}
