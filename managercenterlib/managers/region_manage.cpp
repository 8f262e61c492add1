#include "managers/region_manage.h"

#include "managers/msg_check.h"

namespace {

// The id a new region carries before the server gives it one is not written.
constexpr int kUnwrittenId = 100;

constexpr xml::Field kRegionFields[] = {
    xml::Int("id", XML_FIELD(VQRegion, id)).NotWrittenWhen(kUnwrittenId).Identity(),
    xml::Text("name", XML_FIELD(VQRegion, name)),
    xml::Text("text2", XML_FIELD(VQRegion, text2)).Unmapped(),
    xml::IdList(nullptr, "t", "id", XML_FIELD(VQRegion, ids), XML_FIELD(VQRegion, count)),
};
constexpr xml::RecordDesc kRegionRecord = xml::Describe<VQRegion>("Region", kRegionFields);

}  // namespace

VQRegionManage::VQRegionManage() : VQRecordManage(kRegionRecord) {
  SetOwnedCodes({kListCode, kAddCode, kUpdateCode, kDeleteCode});
  SetPushRoots({kVQMsgBroadcastRegions, kVQMsgRegion});
  SetTag(kData);
}

std::string VQRegionManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, kData); }

std::string VQRegionManage::BuildAddRequest(int cseq, const VQRegion* region) {
  return BuildAddBody(cseq, kData, BuildRegionXml(region));
}

std::string VQRegionManage::BuildUpdateRequest(int cseq, const VQRegion* region) {
  if (!region) return {};
  return BuildSetById(cseq, kData, region->id, BuildRegionXml(region));
}

std::string VQRegionManage::BuildDeleteRequest(int cseq, int id) { return BuildDeleteByData(cseq, kData, id); }

std::string VQRegionManage::BuildRegionXml(const VQRegion* region) {
  return xml::BuildRecordDocument(kRegionRecord, region);
}

std::string VQRegionManage::BuildSetListRequest(int cseq, const std::vector<VQRegion>* list) {
  return BuildSetBody(cseq, kData, xml::BuildListDocument(kRegionRecord, kData, list));
}

int VQRegionManage::RegionListsDiffer(const std::vector<VQRegion>* a, const std::vector<VQRegion>* b) {
  return xml::ListsDiffer(kRegionRecord, a, b);
}

xml::RecordArray<VQRegion> VQRegionManage::ListToArray(const std::vector<VQRegion>* list) {
  return xml::CopyRows(kRegionRecord, list);
}

void VQRegionManage::DeleteRegionRecord(VQRegion* region) { xml::DeleteRecord(kRegionRecord, region); }

void VQRegionManage::OnResponse(int code, const VQReceived& reply) {
  // Also without a "BroadcastRegions": the host then hears of no regions.
  OnListAddUpdateDeleteReply(code, reply.doc, {kListCode, kAddCode, kUpdateCode, kDeleteCode}, kData, "Region");
}

// Every pushed region is read into a new zeroed record: no field of an earlier push or
// reply, the id of an add included, can reach the host with it.
void VQRegionManage::OnPush(const VQReceived& push) {
  if (push.root == kVQMsgBroadcastRegions) {
    TellEachRow(push.doc, kData, "Region");
  } else {  // a "Region"
    TellRecordIn(push.doc);
  }
}
