#include "managers/broadcast_manage.h"

#include <algorithm>

#include "managers/kept_rows.h"
#include "managers/msg_check.h"
#include "xml/xml_util.h"

namespace {

constexpr char kListElement[] = "BroadcastList";
constexpr char kRegionList[] = "Region";
constexpr char kExternalList[] = "External";

constexpr xml::Field kRegionFields[] = {
    xml::Int("key", XML_FIELD(VQMicMapRegion, key)),
    xml::Int("id", XML_FIELD(VQMicMapRegion, region.id)),
};
constexpr xml::RecordDesc kRegionRecord = xml::Describe<VQMicMapRegion>("r", kRegionFields);

constexpr xml::Field kFileFields[] = {
    xml::UInt16("i", XML_FIELD(QWLFile, i)),
    xml::Text("n", XML_FIELD(QWLFile, path), 255),
};
constexpr xml::RecordDesc kFileRecord = xml::Describe<QWLFile>("f", kFileFields);

// The attributes before and after the source settings, and the three lists, each written
// also when empty. The regions and externals are read by ReadBroadcastExtras.
#define VQ_BROADCAST_HEAD                                                             \
  xml::Int("id", XML_FIELD(VQBroadcast, id)),                                         \
      xml::OwnedText("code", XML_FIELD(VQBroadcast, code), XML_FIELD(VQBroadcast, code_len)), \
      xml::OwnedText("name", XML_FIELD(VQBroadcast, name), XML_FIELD(VQBroadcast, name_len)), \
      xml::Int("status", XML_FIELD(VQBroadcast, status)), xml::Int("level", XML_FIELD(VQBroadcast, level)), \
      xml::OwnedText("ip", XML_FIELD(VQBroadcast, ip), XML_FIELD(VQBroadcast, ip_len))
#define VQ_BROADCAST_TAIL                                                                                     \
  xml::OwnedText("mdir", XML_FIELD(VQBroadcast, mdir), XML_FIELD(VQBroadcast, mdir_len)),                     \
      xml::RecordList<VQMicMapRegion>("r", kRegionRecord, XML_FIELD(VQBroadcast, regions),                    \
                                      XML_FIELD(VQBroadcast, regionCount))                                    \
          .InList(kRegionList)                                                                                \
          .WriteOnly(),                                                                                       \
      xml::IdList(kExternalList, "r", "id", XML_FIELD(VQBroadcast, externals), XML_FIELD(VQBroadcast, externalCount)) \
          .WriteOnly(),                                                                                       \
      xml::RecordList<QWLFile>("f", kFileRecord, XML_FIELD(VQBroadcast, files), XML_FIELD(VQBroadcast, fileCount)) \
          .InList("File")                                                                                     \
          .AnyRowName()

constexpr xml::Field kBroadcastFields[] = {
    VQ_BROADCAST_HEAD,
    xml::Int("esrc", XML_FIELD(VQBroadcast, esrc)),
    xml::Flag("em", XML_FIELD(VQBroadcast, em)),
    xml::Int("ev", XML_FIELD(VQBroadcast, ev)),
    xml::Flag("emm", XML_FIELD(VQBroadcast, emm)),
    xml::Int("emv", XML_FIELD(VQBroadcast, emv)),
    xml::Flag("elm", XML_FIELD(VQBroadcast, elm)),
    xml::Int("elv", XML_FIELD(VQBroadcast, elv)),
    VQ_BROADCAST_TAIL,
};
constexpr xml::Field kBroadcastWithoutSourceFields[] = {VQ_BROADCAST_HEAD, VQ_BROADCAST_TAIL};
#undef VQ_BROADCAST_HEAD
#undef VQ_BROADCAST_TAIL

constexpr xml::RecordDesc kBroadcastRecord = xml::Describe<VQBroadcast>("Broadcast", kBroadcastFields);
constexpr xml::RecordDesc kBroadcastWithoutSourceRecord =
    xml::Describe<VQBroadcast>("Broadcast", kBroadcastWithoutSourceFields);

// The rows of the first child element `list` of `element`.
const TiXmlElement* FirstRowIn(const TiXmlElement* element, const char* list) {
  return xml::FirstRow(xml::FirstChild(element, list), nullptr);
}

// The regions with an id other than 0, and the externals with an id, whatever the names
// of their elements.
void ReadBroadcastExtras(const TiXmlElement* element, VQBroadcast& broadcast) {
  int count = 0;
  broadcast.regions = xml::ReadKeptRows<VQMicMapRegion>(
      kRegionRecord, FirstRowIn(element, kRegionList), xml::kMaxRows,
      [](const TiXmlElement&, const VQMicMapRegion& row) { return row.region.id != 0; }, count);
  broadcast.regionCount = count;
  broadcast.externals = xml::ReadIdsOfRowsWith(FirstRowIn(element, kExternalList), "id", xml::kMaxRows, count);
  broadcast.externalCount = count;
}

}  // namespace

VQBroadcastManage::VQBroadcastManage() : VQOneAndPushedManage(kBroadcastRecord) {
  SetOwnedCodes({kListCode, kOneCode, kUpdateCode, kDeleteCode});
  SetPushRoots({kVQMsgBroadcastList});
  SetTag(kTag);
}

std::string VQBroadcastManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, kListElement); }

std::string VQBroadcastManage::BuildGetByIdRequest(int cseq, int id) { return BuildGetById(cseq, "Broadcast", id); }

std::string VQBroadcastManage::BuildUpdateRequest(int cseq, const VQBroadcast* broadcast) {
  if (!broadcast) return {};
  return BuildSetById(cseq, "Broadcast", broadcast->id, BuildBroadcastXml(broadcast, false));
}

std::string VQBroadcastManage::BuildDeleteRequest(int cseq, int id) { return BuildDeleteByType(cseq, kType, id); }

std::string VQBroadcastManage::BuildBroadcastXml(const VQBroadcast* broadcast, bool withSourceSettings) {
  return xml::BuildRecordDocument(withSourceSettings ? kBroadcastRecord : kBroadcastWithoutSourceRecord, broadcast);
}

void VQBroadcastManage::ParseBroadcastElement(const TiXmlElement* element, VQBroadcast& broadcast) {
  xml::ReadRecordWithExtras(kBroadcastRecord, element, broadcast, &ReadBroadcastExtras);
}

bool VQBroadcastManage::ParseFirstBroadcast(const TiXmlDocument& doc, Owned& broadcast) {
  const TiXmlElement* first = xml::FirstRow(xml::TopLevel(doc, kListElement), nullptr);
  if (!first) return false;
  ParseBroadcastElement(first, broadcast.Get());
  return true;
}

bool VQBroadcastManage::IdGreaterThan(const VQBroadcast& a, const VQBroadcast& b) { return a.id > b.id; }

xml::RecordArray<VQBroadcast> VQBroadcastManage::ParseBroadcastList(const TiXmlDocument& doc) {
  xml::RecordArray<VQBroadcast> broadcasts =
      xml::ReadRowsWithExtras<VQBroadcast>(kBroadcastRecord, xml::TopLevel(doc, kListElement), &ReadBroadcastExtras);
  // The records own what they point to and move as their bytes.
  std::stable_sort(broadcasts.begin(), broadcasts.end(), &IdGreaterThan);
  return broadcasts;
}

void VQBroadcastManage::OnResponse(int code, const VQReceived& reply) {
  if (code == kListCode) {
    xml::RecordArray<VQBroadcast> broadcasts = ParseBroadcastList(reply.doc);
    VQBroadcastListCallback list = GetListCallback();
    if (!list) return;
    const VQBroadcastList rows{broadcasts.data(), broadcasts.size()};
    list(broadcasts.made() ? &rows : nullptr);
    return;
  }
  if (code == kOneCode || code == kUpdateCode) {
    Owned broadcast(kBroadcastRecord);
    if (ParseFirstBroadcast(reply.doc, broadcast)) TellOne(broadcast.Get());
  }
  ReplyArrived();
}

void VQBroadcastManage::OnPush(const VQReceived& push) {
  Owned broadcast(kBroadcastRecord);
  if (ParseFirstBroadcast(push.doc, broadcast)) TellRecord(broadcast.Get());
}
