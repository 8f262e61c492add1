// The call strategy manager: named sets of terminals, each with the id of a user.
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"

class YVCallStrategyMgr : public VQRecordManage<YVCallStrategy, YVCallStrategyListCallback, YVCallStrategyCallback> {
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
  using VQRecordManage::SetCallbacks;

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
  int GetLastStrategyId() const { return LastAddedId(); }

  // The list (every child element is a strategy, whatever its name), the add, the update
  // and the delete.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "CallStrategy" goes to the one callback.
  void OnPush(const VQReceived& push) override;
};
