// The terminal manager: the server's audio terminals with their volume and power.
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"

class VQTerminalManage : public VQTermBaseManage, public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 0;
  // The Type of every terminal request that carries one, and of the DELETE pushes.
  static constexpr char kType[] = "01";
  enum Code : int {
    kListCode = 3,
    kVolumeCode = 4,  // one terminal, or several through the Option form
    kPowerCode = 5,
    kRenameCode = 6,
    kDeleteCode = 7,
    kKeepPowerCode = 8,
    kKeepVolumeCode = 9,
    kUpdateCode = 10,  // not owned: the centre releases its wait
  };

  VQTerminalManage();

  // Callback codes 0 (list), 2 (deleted), 1 (pushed); null keeps the stored one.
  void SetCallbacks(VQTerminalListCallback list, VQDeletedItemCallback deleted, VQTerminalCallback pushed);

  static std::string BuildGetListRequest(int cseq);
  // SET carries the current volume or power, KEEP the kept one.
  static std::string BuildSetVolumeRequest(int cseq, const char* type, int id, int volume);
  static std::string BuildSetTerminalsVolumeRequest(int cseq, const char* type, const int* ids, int count,
                                                    int volume);
  static std::string BuildSetPowerRequest(int cseq, const char* type, int id, unsigned char power);
  static std::string BuildKeepPowerRequest(int cseq, const char* type, int id, unsigned char power);
  static std::string BuildKeepVolumeRequest(int cseq, const char* type, int id, int volume);
  // The whole record, under Data "Terminal"; empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQTerminal* terminal);
  static std::string BuildTerminalXml(const VQTerminal* terminal);

  // The terminals of the top-level "TerminalList"; none when it is missing or empty.
  static xml::RecordArray<VQTerminal> ParseTerminalList(const std::string& body);

  void OnResponse(int code, const std::string& body) override;
  void OnPushData(const std::string& body) override;
  void OnItemDeleted(int) override {}

 private:
  void HandleListReply(const std::string& body);
  void HandlePush(const TiXmlDocument& doc);

  VQCallbackSlot<VQTerminalListCallback> list_{nullptr};
  VQCallbackSlot<VQTerminalCallback> pushed_{nullptr};
};
