// The region manager: the server's broadcast regions, named sets of terminals.
#pragma once

#include <atomic>
#include <string>

#include "managercenter.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"

class VQRegionManage : public VQTermBaseManage, public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 5;
  // The Data of every region request, the list element and the tag of the DELETE pushes.
  static constexpr char kData[] = "BroadcastRegions";
  enum Code : int {
    kListCode = 126,
    kAddCode = 127,
    kUpdateCode = 128,
    kDeleteCode = 129,
  };

  VQRegionManage();

  // Callback codes 14 (list), 16 (deleted), 15 (pushed); null keeps the stored one.
  void SetCallbacks(VQRegionListCallback list, VQDeletedItemCallback deleted, VQRegionCallback pushed);

  static std::string BuildGetListRequest(int cseq);
  // Empty for a null record.
  static std::string BuildAddRequest(int cseq, const VQRegion* region);
  static std::string BuildUpdateRequest(int cseq, const VQRegion* region);
  static std::string BuildDeleteRequest(int cseq, int id);
  // One "Region" element: "id" (left out when the id is 100), "name", a <t id="..." /> per
  // terminal. Empty for a null record.
  static std::string BuildRegionXml(const VQRegion* region);

  // The id of the region that the reply to the last add carried, 0 when it carried none.
  // The centre's add writes it into the host's record after the add returned 0.
  int GetLastRegionId() const { return lastAddedId_.load(); }

  void OnResponse(int code, const std::string& body) override;
  void OnPushData(const std::string& body) override;
  void OnItemDeleted(int) override {}

 private:
  VQCallbackSlot<VQRegionListCallback> list_{nullptr};
  VQCallbackSlot<VQRegionCallback> pushed_{nullptr};
  std::atomic<int> lastAddedId_{0};
};
