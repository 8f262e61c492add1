// The region manager: the server's broadcast regions, named sets of terminals.
#pragma once

#include <string>
#include <vector>

#include "managercenter.h"
#include "managers/record_manage.h"

class VQRegionManage : public VQRecordManage<VQRegion, VQRegionListCallback, VQRegionCallback> {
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
  using VQRecordManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  // Empty for a null record.
  static std::string BuildAddRequest(int cseq, const VQRegion* region);
  static std::string BuildUpdateRequest(int cseq, const VQRegion* region);
  static std::string BuildDeleteRequest(int cseq, int id);
  // One "Region" element: "id" (left out when the id is 100), "name", a <t id="..." /> per
  // terminal. Empty for a null record.
  static std::string BuildRegionXml(const VQRegion* region);

  // --- For maintainers; nothing in the library calls these ---
  // "SET" of the whole list: a "BroadcastRegions" holding each region's element in list
  // order. Empty (nothing to send) for a null list.
  static std::string BuildSetListRequest(int cseq, const std::vector<VQRegion>* list);
  // -1 when either list is null, their sizes differ or two regions at one place differ
  // in name, second text or terminal ids; 0 otherwise. Ids of the regions are not compared.
  static int RegionListsDiffer(const std::vector<VQRegion>* a, const std::vector<VQRegion>* b);
  // A copy of each region of `list`, each with terminal ids of its own, freed with the
  // array; an array never made for a null list.
  static xml::RecordArray<VQRegion> ListToArray(const std::vector<VQRegion>* list);
  // A region made with new, freed with its terminal ids; nothing for null.
  static void DeleteRegionRecord(VQRegion* region);
  // The error reply to the list request: the list callback hears of no list (null, 0).
  void OnListError(int code) const { TellNoListOnError(code, kListCode); }

  // The list (its "Region" rows), the add, the update and the delete.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "BroadcastRegions" tells each of its regions in turn, a pushed "Region" itself.
  void OnPush(const VQReceived& push) override;
};
