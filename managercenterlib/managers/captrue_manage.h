// The capture manager: the server's capture devices (audio inputs it records or relays).
#pragma once

#include <memory>
#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"

class VQCaptrueManage : public VQRecordManage<VQCap, VQCapListCallback, VQCapCallback> {
 public:
  static constexpr int kTableIndex = 2;
  // The tag of the DELETE pushes ("CAP") differs from the Type of the requests ("Cap").
  static constexpr char kTag[] = "CAP";
  static constexpr char kType[] = "Cap";
  enum Code : int {
    kListCode = 72,
    kRenameCode = 73,
    kDeleteCode = 74,
    kUpdateCode = 75,  // not owned: the centre releases its wait
  };

  VQCaptrueManage();

  // Callback codes 26 (list), 28 (deleted), 27 (pushed); null keeps the stored one.
  using VQRecordManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  static std::string BuildRenameRequest(int cseq, int id, const char* name);
  static std::string BuildDeleteRequest(int cseq, int id);
  // Empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQCap* cap);
  static std::string BuildCapXml(const VQCap* cap);

  // For maintainers (nothing in the library calls it): the first child element of the
  // top-level "CapList" in a new record; a new empty record without one.
  static std::unique_ptr<xml::OwnedRecord<VQCap>> ParseFirstCap(const TiXmlDocument& doc);

  // The list ("CapList") to the list callback, whose array is null only when the list is
  // missing; the other owned replies to the reply slot.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "CapList" tells each of its devices in turn.
  void OnPush(const VQReceived& push) override;
};
