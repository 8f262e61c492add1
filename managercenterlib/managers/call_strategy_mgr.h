// The call strategy manager: named sets of terminals, each with the id of a user.
#pragma once

#include <atomic>
#include <string>

#include "managercenter.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"

class YVCallStrategyMgr : public VQTermBaseManage, public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 25;
  // The Data of every request, the list element and the tag of the DELETE pushes.
  static constexpr char kData[] = "CallStrategys";
  enum Code : int {
    kListCode = 174,
    kAddCode = 175,
    kUpdateCode = 176,
    kDeleteCode = 177,
  };

  YVCallStrategyMgr();

  // Callback codes 40 (list), 42 (deleted), 41 (one); null keeps the stored one.
  void SetCallbacks(YVCallStrategyListCallback list, VQDeletedItemCallback deleted, YVCallStrategyCallback one);

  static std::string BuildGetListRequest(int cseq);
  // Empty for a null record.
  static std::string BuildAddRequest(int cseq, const YVCallStrategy* strategy);
  static std::string BuildUpdateRequest(int cseq, const YVCallStrategy* strategy);
  static std::string BuildDeleteRequest(int cseq, int id);
  // One "CallStrategy" element: "id" (left out when the id is 100), "name", "user_id", a
  // <t id="..." /> per terminal. Empty for a null record.
  static std::string BuildCallStrategyXml(const YVCallStrategy* strategy);

  // The id of the strategy that the reply to the last add carried, 0 when it carried none.
  // The centre's add writes it into the host's record after the add returned 0.
  int GetLastStrategyId() const { return lastAddedId_.load(); }

  void OnResponse(int code, const std::string& body) override;
  void OnPushData(const std::string& body) override;
  void OnItemDeleted(int) override {}

 private:
  VQCallbackSlot<YVCallStrategyListCallback> list_{nullptr};
  VQCallbackSlot<YVCallStrategyCallback> one_{nullptr};
  std::atomic<int> lastAddedId_{0};
};
