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

using Item = xml::OwnedRecord<YVTerminalMapsViewItem>;

}  // namespace

YVTerminalMapsViewMgr::YVTerminalMapsViewMgr() { SetOwnedCodes({kListCode, kUpdateCode, kDeleteCode, kAddCode}); }

void YVTerminalMapsViewMgr::SetCallbacks(YVMapsItemListCallback list, YVMapsItemCallback one,
                                         VQDeletedItemCallback deleted) {
  KeepUnlessNull(list_, list);
  KeepUnlessNull(one_, one);
  KeepUnlessNull(deleted_, deleted);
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

void YVTerminalMapsViewMgr::OnResponse(int code, const std::string& body) {
  if (code == kListCode) {
    // Every child element of the list is an item, whatever its name.
    xml::RecordArray<YVTerminalMapsViewItem> items =
        xml::ReadListDocument<YVTerminalMapsViewItem>(kMapsItemRecord, body, "MapsItemList");
    if (YVMapsItemListCallback list = list_.load()) list(items.size() > 0 ? items.data() : nullptr, items.size());
  } else if (code == kAddCode) {
    // The update and delete replies need nothing here: the centre releases their waits.
    Item added(kMapsItemRecord);
    const bool carried = xml::ReadRecordDocument(body, "MapsItem", added);
    lastAddedId_ = carried ? added->id : 0;
    YVMapsItemCallback one = one_.load();
    if (carried && one) one(&added.Get());
  }
}

void YVTerminalMapsViewMgr::OnPushData(const std::string& body) {
  TiXmlDocument doc;
  if (VQMsgCheck::CheckMsgType(body, doc) != kVQMsgMapsItem) return;
  Item pushed(kMapsItemRecord);
  YVMapsItemCallback one = one_.load();
  if (xml::ReadRecordDocument(doc, "MapsItem", pushed) && one) one(&pushed.Get());
}

void YVTerminalMapsViewMgr::OnItemDeleted(int id) {
  if (VQDeletedItemCallback deleted = deleted_.load()) deleted(id);
}
