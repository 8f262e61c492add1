// The call strategy manager: named sets of terminals, each with the id of a user.
#pragma once

#include <string>
#include <vector>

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

  // --- For maintainers; nothing in the library calls these ---
  // "SET" of the whole list: a "CallStrategys" holding each strategy's element in list
  // order. Empty (nothing to send) for a null list.
  static std::string BuildSetListRequest(int cseq, const std::vector<YVCallStrategy>* list);
  // -1 when either list is null, their sizes differ or two strategies at one place differ
  // in name, user id or terminal ids; 0 otherwise. Ids of the strategies are not compared.
  static int StrategyListsDiffer(const std::vector<YVCallStrategy>* a, const std::vector<YVCallStrategy>* b);
  // A copy of each strategy of `list`, each with terminal ids of its own, freed with the
  // array; an array never made for a null list.
  static xml::RecordArray<YVCallStrategy> ListToArray(const std::vector<YVCallStrategy>* list);
  // `target` becomes a copy of `source` with terminal ids of its own; the ids it held are
  // freed. Assigning a strategy to itself changes nothing.
  static void AssignStrategy(YVCallStrategy& target, const YVCallStrategy& source);
  // A strategy made with new, freed with its terminal ids; nothing for null.
  static void DeleteStrategyRecord(YVCallStrategy* strategy);
  // The error reply to the list request: the list callback hears of no list (null, 0).
  void OnListError(int code) const { TellNoListOnError(code, kListCode); }

  // The list (every child element is a strategy, whatever its name), the add, the update
  // and the delete.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "CallStrategy" goes to the one callback.
  void OnPush(const VQReceived& push) override;
};
