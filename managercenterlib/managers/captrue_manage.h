// The capture manager: the server's capture devices (audio inputs it records or relays).
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"

class VQCaptrueManage : public VQTermBaseManage, public VQBaseMgr {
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
  void SetCallbacks(VQCapListCallback list, VQDeletedItemCallback deleted, VQCapCallback pushed);

  static std::string BuildGetListRequest(int cseq);
  static std::string BuildRenameRequest(int cseq, int id, const char* name);
  static std::string BuildDeleteRequest(int cseq, int id);
  // Empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQCap* cap);
  static std::string BuildCapXml(const VQCap* cap);

  // The devices of the top-level "CapList"; an array never made when it is missing.
  static xml::RecordArray<VQCap> ParseCapList(const std::string& body);

  void OnResponse(int code, const std::string& body) override;
  void OnPushData(const std::string& body) override;
  void OnItemDeleted(int) override {}

 private:
  VQCallbackSlot<VQCapListCallback> list_{nullptr};
  VQCallbackSlot<VQCapCallback> pushed_{nullptr};
};
