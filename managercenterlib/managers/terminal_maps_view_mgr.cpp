#include "managers/terminal_maps_view_mgr.h"

#include "managers/msg_check.h"

namespace {

constexpr xml::Field kMapsItemFields[] = {
    xml::UInt16("id", XML_FIELD(YVTerminalMapsViewItem, id)),
    xml::UInt16("tid", XML_FIELD(YVTerminalMapsViewItem, tid)),
    xml::UInt16("type", XML_FIELD(YVTerminalMapsViewItem, type)),
    xml::Int("x", XML_FIELD(YVTerminalMapsViewItem, x)),
    xml::Int("y", XML_FIELD(YVTerminalMapsViewItem, y)),
};
constexpr xml::RecordDesc kMapsItemRecord = xml::Describe<YVTerminalMapsViewItem>("MapsItem", kMapsItemFields);

}  // namespace

YVTerminalMapsViewMgr::YVTerminalMapsViewMgr() : VQRecordManage(kMapsItemRecord) {
  SetOwnedCodes({kListCode, kUpdateCode, kDeleteCode, kAddCode});
  SetPushRoots({kVQMsgMapsItem});
}

std::string YVTerminalMapsViewMgr::BuildGetListRequest(int cseq) { return BuildGet(cseq, "MapsItemList"); }

std::string YVTerminalMapsViewMgr::BuildUpdateRequest(int cseq, const YVTerminalMapsViewItem* item) {
  if (!item) return {};
  return BuildSetById(cseq, "MapsItem", item->id, BuildMapsItemXml(item));
}

std::string YVTerminalMapsViewMgr::BuildDeleteRequest(int cseq, int id) {
  return BuildDeleteByData(cseq, "MapsItem", id);
}

std::string YVTerminalMapsViewMgr::BuildAddRequest(int cseq, const YVTerminalMapsViewItem* item) {
  return BuildAddBody(cseq, "MapsItem", BuildMapsItemXml(item));
}

std::string YVTerminalMapsViewMgr::BuildMapsItemXml(const YVTerminalMapsViewItem* item) {
  return xml::BuildRecordDocument(kMapsItemRecord, item);
}

void YVTerminalMapsViewMgr::OnResponse(int code, const VQReceived& reply) {
  if (code == kListCode)
    TellList(ReadList(reply.doc, "MapsItemList"));
  else if (code == kAddCode)
    KeepAndTellAdded(reply.doc);
}

void YVTerminalMapsViewMgr::OnPush(const VQReceived& push) { TellRecordIn(push.doc); }
