#include "managers/region_manage.h"

#include "managers/msg_check.h"
#include "net/mgr_msg.h"

namespace {

// The id a new region carries before the server gives it one is not written.
constexpr int kUnwrittenId = 100;

constexpr xml::Field kRegionFields[] = {
    xml::Int("id", XML_FIELD(VQRegion, id)).NotWrittenWhen(kUnwrittenId),
    xml::Text("name", XML_FIELD(VQRegion, name)),
    xml::IdList(nullptr, "t", "id", XML_FIELD(VQRegion, ids), XML_FIELD(VQRegion, count)),
};
constexpr xml::RecordDesc kRegionRecord = xml::Describe<VQRegion>("Region", kRegionFields);

using Region = xml::OwnedRecord<VQRegion>;

}  // namespace

VQRegionManage::VQRegionManage() {
  SetOwnedCodes({kListCode, kAddCode, kUpdateCode, kDeleteCode});
  SetTag(kData);
}

void VQRegionManage::SetCallbacks(VQRegionListCallback list, VQDeletedItemCallback deleted,
                                  VQRegionCallback pushed) {
  KeepUnlessNull(list_, list);
  if (deleted) SetDeletedItemCallback(deleted);
  KeepUnlessNull(pushed_, pushed);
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

void VQRegionManage::OnResponse(int code, const std::string& body) {
  switch (code) {
    case kListCode: {
      // Also without a "BroadcastRegions": the host then hears of no regions.
      xml::RecordArray<VQRegion> regions = xml::ReadListDocument<VQRegion>(kRegionRecord, body, kData, "Region");
      if (VQRegionListCallback list = list_.load())
        list(regions.size() > 0 ? regions.data() : nullptr, regions.size());
      break;
    }
    case kAddCode: {
      Region added(kRegionRecord);
      lastAddedId_ = xml::ReadRecordDocument(body, "Region", added) ? added->id : 0;
      break;
    }
    case kUpdateCode: {
      Region updated(kRegionRecord);
      VQRegionCallback pushed = pushed_.load();
      if (xml::ReadRecordDocument(body, "Region", updated) && pushed) pushed(&updated.Get());
      break;
    }
    case kDeleteCode:
      VQMgrMsg::GetInstance()->SetReply(true, true);
      break;
    default:
      break;
  }
}

void VQRegionManage::OnPushData(const std::string& body) {
  TiXmlDocument doc;
  const VQMsgCheckType root = VQMsgCheck::CheckMsgType(body, doc);
  VQRegionCallback pushed = pushed_.load();
  if (root == kVQMsgBroadcastRegions) {
    // A pushed list: each of its regions in turn.
    xml::RecordArray<VQRegion> regions = xml::ReadRows<VQRegion>(kRegionRecord, xml::TopLevel(doc, kData), "Region");
    if (pushed)
      for (const VQRegion& region : regions) pushed(&region);
  } else if (root == kVQMsgRegion) {
    Region region(kRegionRecord);
    if (xml::ReadRecordDocument(doc, "Region", region) && pushed) pushed(&region.Get());
  }
}
