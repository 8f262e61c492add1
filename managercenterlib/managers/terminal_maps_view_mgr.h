// The terminal map view manager: the places of terminals on the server's map views.
#pragma once

#include <cstdint>
#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"

class YVTerminalMapsViewMgr
    : public VQRecordManage<YVTerminalMapsViewItem, YVMapsItemListCallback, YVMapsItemCallback> {
 public:
  static constexpr int kTableIndex = 23;
  enum Code : int {
    kListCode = 163,
    kUpdateCode = 164,
    kDeleteCode = 165,
    kAddCode = 166,
  };

  // The tag is empty: only a DELETE push without a Type reaches the deleted callback.
  YVTerminalMapsViewMgr();

  // Callback codes 33 (list), 34 (one), 35 (deleted), in this order; null keeps the stored one.
  void SetCallbacks(YVMapsItemListCallback list, YVMapsItemCallback one, VQDeletedItemCallback deleted) {
    VQRecordManage::SetCallbacks(list, deleted, one);
  }

  static std::string BuildGetListRequest(int cseq);
  // Empty for a null item.
  static std::string BuildUpdateRequest(int cseq, const YVTerminalMapsViewItem* item);
  static std::string BuildDeleteRequest(int cseq, int id);
  static std::string BuildAddRequest(int cseq, const YVTerminalMapsViewItem* item);
  static std::string BuildMapsItemXml(const YVTerminalMapsViewItem* item);

  // The list ("MapsItemList", every child element an item) to the list callback; the
  // item of an add reply to the one callback. The update and delete replies need nothing
  // here: the centre releases their waits.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "MapsItem" goes to the one callback.
  void OnPush(const VQReceived& push) override;
};
