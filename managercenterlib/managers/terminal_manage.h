// The terminal manager: the server's audio terminals with their volume and power.
#pragma once

#include <memory>
#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"

class VQTerminalManage : public VQRecordManage<VQTerminal, VQTerminalListCallback, VQTerminalCallback> {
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
  using VQRecordManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  // SET carries the current volume or power, KEEP the kept one.
  static std::string BuildSetVolumeRequest(int cseq, const char* type, int id, int volume);
  // One volume for `count` terminals; empty for more than xml::kMaxWrittenIds of them
  // and for null ids with a positive count.
  static std::string BuildSetTerminalsVolumeRequest(int cseq, const char* type, const int* ids, int count,
                                                    int volume);
  static std::string BuildSetPowerRequest(int cseq, const char* type, int id, unsigned char power);
  static std::string BuildKeepPowerRequest(int cseq, const char* type, int id, unsigned char power);
  static std::string BuildKeepVolumeRequest(int cseq, const char* type, int id, int volume);
  // The whole record, under Data "Terminal"; empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQTerminal* terminal);
  static std::string BuildTerminalXml(const VQTerminal* terminal);

  // --- For maintainers; nothing in the library calls these ---
  using VQRecordManage::ClearCallbacks;
  // A value the manager keeps from its construction on: -1.
  int GetReservedValue() const { return reservedValue_; }
  // The first child element of the top-level "TerminalList" in a new record; a new empty
  // record without one. Read by rules of its own: the status as ParseStatus reads it,
  // power flags set only for exactly 1, volumes not held to 100, no "type".
  static std::unique_ptr<xml::OwnedRecord<VQTerminal>> ParseFirstTerminal(const TiXmlDocument& doc);

  // The list ("TerminalList") to the list callback; the other owned replies to the reply slot.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "TerminalList" tells each of its terminals in turn.
  void OnPush(const VQReceived& push) override;

 private:
  const int reservedValue_ = -1;
};
