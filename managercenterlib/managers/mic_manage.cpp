/*
 * Writes microphone requests as XML and turns "MicList" bodies back into records for the host's
 * callbacks. One table, kMicRecord, drives both directions; ReadMicExtras and BuildMicXml add the
 * parts the table leaves out, so a change to a field may need all three. Replies enter through
 * OnResponse, which sorts them by code, and pushes through OnPush; both read lists with
 * ParseMicList. Each request builder notes its code in a thread-local before it checks its
 * arguments.
 */
#include "managers/mic_manage.h"

#include <string_view>
#include <vector>

#include "common/text_int.h"
#include "managers/kept_rows.h"
#include "managers/msg_check.h"
#include "net/command_request.h"
#include "xml/xml_util.h"

namespace {

constexpr char kListElement[] = "MicList";
constexpr char kRegionRow[] = "Region";

// A list the record holds and frees with the record, read and written by the manager
// itself rather than by the table.
constexpr xml::Field HeldOnly(const xml::Field& f) { return f.ReadOnly().WriteOnly(); }

constexpr xml::Field kMicRegionFields[] = {
    xml::Int("key", XML_FIELD(VQMicMapRegion, key)),
    xml::Int("id", XML_FIELD(VQMicMapRegion, region.id)),
    xml::Text("name", XML_FIELD(VQMicMapRegion, region.name)),
};
constexpr xml::RecordDesc kMicRegionRecord = xml::Describe<VQMicMapRegion>(kRegionRow, kMicRegionFields);

// Attributes are written in the order of these entries, so moving one changes the message. The
// terminal list stands here although the table neither reads nor writes it, because the release
// and copy code finds a record's arrays only through its table.
constexpr xml::Field kMicFields[] = {
    xml::Int("id", XML_FIELD(VQMic, head.id)),
    xml::Int("code", XML_FIELD(VQMic, code)),
    xml::Text("name", XML_FIELD(VQMic, head.name), 128),
    xml::Int("status", XML_FIELD(VQMic, head.status)).ReadWith(&VQBaseMgr::ParseStatus),
    xml::Int("level", XML_FIELD(VQMic, level)),
    xml::Text("ip", XML_FIELD(VQMic, head.ip), 32),
    xml::Int("Volumn", XML_FIELD(VQMic, Volumn)),
    xml::Flag("isVol", XML_FIELD(VQMic, isVol)),
    // Written after "term", by BuildMicXml.
    xml::Int("strategy_id", XML_FIELD(VQMic, strategy_id)).ReadOnly(),
    HeldOnly(xml::IdList(nullptr, "term", "", XML_FIELD(VQMic, terms), XML_FIELD(VQMic, termCount))),
    // Read by ReadRegions; written one "Region" element per entry.
    xml::RecordList<VQMicMapRegion>(kRegionRow, kMicRegionRecord, XML_FIELD(VQMic, regions),
                                    XML_FIELD(VQMic, regionCount))
        .WriteOnly(),
};
constexpr xml::RecordDesc kMicRecord = xml::Describe<VQMic>("Mic", kMicFields);

// Decimal ids joined by ","; empty for a count below 1 (the caller has made sure that a
// positive count comes with its array).
std::string JoinIds(const int32_t* ids, int count) {
  std::string joined;
  for (int i = 0; i < count; ++i) {
    // The comma goes before each id but the first: 3, 5, 9 gives "3,5,9", with none at the end.
    if (i > 0) joined += ',';
    joined += std::to_string(ids[i]);
  }
  return joined;
}

// The "Region" element and every element after it, whatever its name; only those with a
// key and a name are kept, the first VQ_MAX_MIC_REGIONS of them.
void ReadRegions(const TiXmlElement* element, VQMic& mic) {
  const TiXmlElement* first = xml::FirstRow(element, kRegionRow);
  // Set from the presence of a "Region" element, before the rows are filtered: a single one
  // without a key gives hasRegion 1 and regionCount 0.
  mic.hasRegion = first ? 1 : 0;
  // The record owns its array, so the old one goes before the pointer is replaced. This needs a
  // record that was initialised, where the pointer is null or a real array.
  delete[] mic.regions;
  int count = 0;
  mic.regions = xml::ReadKeptRows<VQMicMapRegion>(
      kMicRegionRecord, first, VQ_MAX_MIC_REGIONS,
      [](const TiXmlElement& row, const VQMicMapRegion&) { return row.Attribute("key") && row.Attribute("name"); },
      count);
  mic.regionCount = count;
}

// What the table does not read: the terminal ids and the regions.
void ReadMicExtras(const TiXmlElement* element, VQMic& mic) {
  // Without a "term" attribute the ids stay as they are, which for a new record means an empty
  // list.
  if (const char* terms = element->Attribute("term")) VQMicManage::ParseTermList(terms, mic);
  ReadRegions(element, mic);
}

// The XML declaration followed by `element`, which the document takes, printed compactly.
std::string Document(TiXmlElement* element) {
  TiXmlDocument doc;
  xml::StartDocument(doc);
  doc.LinkEndChild(element);
  return xml::Print(doc);
}

}  // namespace

VQMicManage::VQMicManage() : VQOneAndPushedManage(kMicRecord) {
  // The alarm has no code of its own in this list because it is built under kUpdateCode.
  SetOwnedCodes({kListCode, kOneCode, kRenameCode, kUpdateCode, kDeleteCode, kBroadcastCode, kCallCode});
  SetPushRoots({kVQMsgMicList});
  SetTag(kTag);
}

namespace {

// Written before the arguments are checked, so a refused request counts too: BuildUpdateRequest
// with a null record returns an empty text and still leaves 68 here.
thread_local int t_lastBuiltCode = 0;

}  // namespace

int VQMicManage::LastBuiltCode() { return t_lastBuiltCode; }

std::string VQMicManage::BuildOkReply(int cseq) { return VQCommandRequest().BuildReplyOk(cseq); }

std::string VQMicManage::BuildErrorReply(int cseq) { return VQCommandRequest().BuildReplyError(cseq); }

std::string VQMicManage::BuildGetListRequest(int cseq) {
  t_lastBuiltCode = kListCode;
  return BuildGet(cseq, kListElement);
}

std::string VQMicManage::BuildGetByIdRequest(int cseq, int id) {
  t_lastBuiltCode = kOneCode;
  return BuildGetById(cseq, "Mic", id);
}

std::string VQMicManage::BuildRenameRequest(int cseq, int id, const char* name) {
  t_lastBuiltCode = kRenameCode;
  return BuildSetName(cseq, kType, id, name);
}

std::string VQMicManage::BuildDeleteRequest(int cseq, int id) {
  t_lastBuiltCode = kDeleteCode;
  return BuildDeleteByType(cseq, kType, id);
}

std::string VQMicManage::BuildUpdateRequest(int cseq, const VQMic* mic) {
  t_lastBuiltCode = kUpdateCode;
  if (!mic) return {};
  return BuildSetById(cseq, "Mic", mic->head.id, BuildMicXml(mic));
}

std::string VQMicManage::BuildAlarmRequest(int cseq, const VQMicAlarm* alarm) {
  t_lastBuiltCode = kUpdateCode;
  // Both lists are checked before the element is made, so this return has nothing to free. JoinIds
  // relies on the check, as it reads `count` ids without looking at the pointer.
  if (!alarm || !xml::FitsWrittenList(alarm->micIds, alarm->micCount) ||
      !xml::FitsWrittenList(alarm->termIds, alarm->termCount)) {
    return {};
  }
  auto* element = new TiXmlElement("Alarm");
  element->SetAttribute("mic_id", JoinIds(alarm->micIds, alarm->micCount).c_str());
  element->SetAttribute("term_id", JoinIds(alarm->termIds, alarm->termCount).c_str());
  element->SetAttribute("IsAlarm", alarm->IsAlarm ? 1 : 0);
  xml::SetTextAttribute(*element, "msg", alarm->msg);
  return VQCommandRequest().BuildSetDataFirst(cseq, "Alarm", Document(element));
}

std::string VQMicManage::BuildMicBroadcastRequest(int cseq, int micId, const int32_t* termIds, int count) {
  t_lastBuiltCode = kBroadcastCode;
  // A count of 0 passes and is sent as an empty "term_id".
  if (!xml::FitsWrittenList(termIds, count)) return {};
  auto* element = new TiXmlElement("Braodcast");  // the server's spelling
  element->SetAttribute("term_id", JoinIds(termIds, count).c_str());
  return BuildSetById(cseq, "MicBroadcast", micId, Document(element));
}

std::string VQMicManage::BuildMicCallRequest(int cseq, int micId, int calledId) {
  t_lastBuiltCode = kCallCode;
  auto* element = new TiXmlElement("Call");
  element->SetAttribute("called_id", calledId);
  return BuildSetById(cseq, "MicCall", micId, Document(element));
}

std::string VQMicManage::BuildMicXml(const VQMic* mic) {
  // The terminal ids need this check of their own: their field is not writable, so the list check
  // in NewRecordElement passes over them and looks only at the regions.
  if (!mic || !xml::FitsWrittenList(mic->terms, mic->termCount)) return {};
  TiXmlElement* element = xml::NewRecordElement(kMicRecord, mic);
  // Null here means that the region list cannot be written whole.
  if (!element) return {};
  element->SetAttribute("term", JoinIds(mic->terms, mic->termCount).c_str());
  // Set after "term" because TinyXML appends new attributes at the end. Were the table to write it
  // as well, it would already stand before "term" and this call would only replace its value.
  element->SetAttribute("strategy_id", mic->strategy_id);
  return Document(element);
}

void VQMicManage::ParseMic(const TiXmlElement* element, VQMic& mic) {
  xml::ReadRecordWithExtras(kMicRecord, element, mic, &ReadMicExtras);
}

void VQMicManage::ParseTermList(const char* text, VQMic& mic) {
  // Ids are collected first, so the array can be allocated at its exact size. For example
  // "7,,70000," gives 7 and 4464: the empty pieces are dropped and 70000 keeps its low 16 bits
  // (70000 - 65536).
  std::vector<int32_t> ids;
  std::string_view rest = text ? text : "";
  // The cap counts the ids kept, so empty pieces do not use it up; text after the last id that
  // fits is ignored.
  while (!rest.empty() && ids.size() < VQ_MAX_MIC_TERMS) {
    const size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    if (!piece.empty()) ids.push_back(static_cast<uint16_t>(TextToInt(piece)));
    // After a trailing comma the offset equals the length, which substr allows; it gives an empty
    // rest and ends the loop.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  delete[] mic.terms;
  mic.terms = nullptr;
  mic.termCount = static_cast<int32_t>(ids.size());
  // No array is allocated for an empty list: the pointer stays null and the count 0.
  if (ids.empty()) return;
  mic.terms = new int32_t[ids.size()];
  std::copy(ids.begin(), ids.end(), mic.terms);
}

xml::RecordArray<VQMic> VQMicManage::ParseMicList(const TiXmlDocument& doc) {
  return xml::ReadRowsWithExtras<VQMic>(kMicRecord, xml::TopLevel(doc, kListElement), &ReadMicExtras);
}

bool VQMicManage::ParseFirstMic(const TiXmlDocument& doc, Owned& mic) {
  // A null row name accepts the first child element whatever it is called.
  const TiXmlElement* first = xml::FirstRow(xml::TopLevel(doc, kListElement), nullptr);
  if (!first) return false;
  ParseMic(first, mic.Get());
  return true;
}

void VQMicManage::OnResponse(int code, const VQReceived& reply) {
  if (code == kListCode) {
    // An empty list still gives an array (of no records); a missing one gives none.
    xml::RecordArray<VQMic> mics = ParseMicList(reply.doc);
    // The records belong to `mics` and go with it at the return, so the host must copy what it
    // wants to keep.
    if (VQMicListCallback list = GetListCallback()) list(mics.data(), mics.size());
    return;
  }
  if (code == kOneCode) {
    Owned mic(kMicRecord);
    // The host's callback has returned before ReplyArrived is called below. Without a microphone
    // in the reply the callback stays silent, but the arrival is still reported.
    if (ParseFirstMic(reply.doc, mic)) TellOne(mic.Get());
  }
  ReplyArrived();
}

void VQMicManage::OnPush(const VQReceived& push) {
  // The list returned by ParseMicList lives until the loop ends, so each reference is valid during
  // its callback.
  for (const VQMic& mic : ParseMicList(push.doc)) TellRecord(mic);
}
