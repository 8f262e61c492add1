// The switch-power manager: the server's mains switches. Its list callback receives a
// list object rather than an array and a count.
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"

class VQSwitchPowerManage : public VQTermBaseManage, public VQBaseMgr {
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
  void SetCallbacks(VQSwitchPowerListCallback list, VQDeletedItemCallback deleted, VQSwitchPowerCallback pushed);

  static std::string BuildGetListRequest(int cseq);
  static std::string BuildDeleteRequest(int cseq, int id);
  static std::string BuildRenameRequest(int cseq, int id, const char* name);
  // Empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQSwitchPower* device);
  // "memo" is read but never written.
  static std::string BuildSwitchPowerXml(const VQSwitchPower* device);

  // The devices of the top-level "SwitchPowerList"; an array never made when it is missing.
  static xml::RecordArray<VQSwitchPower> ParseSwitchPowerList(const std::string& body);

  void OnResponse(int code, const std::string& body) override;
  void OnPushData(const std::string& body) override;
  void OnItemDeleted(int) override {}

 private:
  VQCallbackSlot<VQSwitchPowerListCallback> list_{nullptr};
  VQCallbackSlot<VQSwitchPowerCallback> pushed_{nullptr};
};
