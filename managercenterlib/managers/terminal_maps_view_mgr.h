// The terminal map view manager: the places of terminals on the server's map views.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "managercenter.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"

class YVTerminalMapsViewMgr : public VQTermBaseManage, public VQBaseMgr {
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

  // Callback codes 33 (list), 34 (one), 35 (deleted); null keeps the stored one.
  void SetCallbacks(YVMapsItemListCallback list, YVMapsItemCallback one, VQDeletedItemCallback deleted);

  static std::string BuildGetListRequest(int cseq);
  // Empty for a null item.
  static std::string BuildUpdateRequest(int cseq, const YVTerminalMapsViewItem* item);
  static std::string BuildDeleteRequest(int cseq, int id);
  static std::string BuildAddRequest(int cseq, const YVTerminalMapsViewItem* item);
  static std::string BuildMapsItemXml(const YVTerminalMapsViewItem* item);

  // The id of the item that the reply to the last add carried, 0 when it carried none.
  // The centre's add writes it into the host's item after the add returned 0.
  uint16_t GetLastItemId() const { return lastAddedId_.load(); }

  void OnResponse(int code, const std::string& body) override;
  void OnPushData(const std::string& body) override;
  // Tells the manager's own deleted callback.
  void OnItemDeleted(int id) override;

 private:
  VQCallbackSlot<YVMapsItemListCallback> list_{nullptr};
  VQCallbackSlot<YVMapsItemCallback> one_{nullptr};
  VQCallbackSlot<VQDeletedItemCallback> deleted_{nullptr};
  std::atomic<uint16_t> lastAddedId_{0};
};
