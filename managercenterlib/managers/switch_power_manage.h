// The switch-power manager: the server's mains switches. Its list callback receives a
// list object rather than an array and a count.
#pragma once

#include <memory>
#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"

class VQSwitchPowerManage
    : public VQRecordManage<VQSwitchPower, VQSwitchPowerListCallback, VQSwitchPowerCallback> {
 public:
  static constexpr int kTableIndex = 6;
  // The tag of the DELETE pushes and the Type of the requests.
  static constexpr char kType[] = "SW";
  enum Code : int {
    kListCode = 116,
    kDeleteCode = 117,
    kRenameCode = 118,
    kUpdateCode = 119,
  };

  VQSwitchPowerManage();

  // Callback codes 23 (list), 25 (deleted), 24 (pushed); null keeps the stored one.
  using VQRecordManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  static std::string BuildDeleteRequest(int cseq, int id);
  static std::string BuildRenameRequest(int cseq, int id, const char* name);
  // Empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQSwitchPower* device);
  // "memo" is read but never written.
  static std::string BuildSwitchPowerXml(const VQSwitchPower* device);

  // For maintainers (nothing in the library calls it): the first child element of the
  // top-level "SwitchPowerList" in a new record; a new empty record without one.
  static std::unique_ptr<xml::OwnedRecord<VQSwitchPower>> ParseFirstSwitchPower(const TiXmlDocument& doc);

  // The list ("SwitchPowerList") to the list callback as one list object, nothing when
  // the list is missing; the other owned replies to the reply slot.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "SwitchPowerList" tells each of its devices in turn.
  void OnPush(const VQReceived& push) override;
};
