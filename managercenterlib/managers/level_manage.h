// The level manager: the server's level table, a list of named levels.
#pragma once

#include <optional>
#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"

class VQLevelManage : public VQRecordManage<VQLevel, VQLevelListCallback, VQLevelCallback> {
 public:
  static constexpr int kTableIndex = 8;
  enum Code : int {
    kListCode = 130,
    kAddCode = 131,
    kUpdateCode = 132,
    kSetListCode = 133,
    kDeleteCode = 134,
  };

  // The tag is empty: a DELETE push without a Type reaches the deleted callback.
  VQLevelManage();

  // The level setter stores every callback as it comes, null included.
  void SetCallbacks(VQLevelListCallback list, VQDeletedItemCallback deleted, VQLevelCallback one) {
    StoreCallbacks(list, deleted, one);
  }

  static std::string BuildGetListRequest(int cseq);
  // Empty for a null record or list.
  static std::string BuildAddRequest(int cseq, const VQLevel* level);
  static std::string BuildUpdateRequest(int cseq, const VQLevel* level);
  // The whole table, replaced by `count` levels.
  static std::string BuildSetListRequest(int cseq, const VQLevel* levels, int count);
  // Names the kind in a Type header, not in Data.
  static std::string BuildDeleteRequest(int cseq, int id);
  // One "Level" element: "id", "name", "lv", "type".
  static std::string BuildLevelXml(const VQLevel* level);
  // One "LevelList" element with a "Level" per record, in order (none: an empty element);
  // empty for more than xml::kMaxRows levels and for null levels with a positive count.
  static std::string BuildLevelListXml(const VQLevel* levels, int count);

  // The list ("LevelList", every child element a level) to the list callback, null and 0
  // when the reply holds none, which fails the request. The other replies need nothing.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "LevelList" goes to the list callback, a pushed "Level" to the record callback.
  void OnPush(const VQReceived& push) override;

  // --- For maintainers; nothing in the library calls these ---
  // The level of a document's top-level "Level" element, read into a new record; none
  // when the document has no such element.
  static std::optional<VQLevel> ParseSingleLevel(const std::string& body);
};
