// The microphone manager: the server's microphones (paging consoles), the regions and
// terminals each may address, and the alarm, broadcast and call requests made on them.
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/one_and_pushed_manage.h"

class VQMicManage : public VQOneAndPushedManage<VQMic, VQMicListCallback, VQMicCallback> {
 public:
  static constexpr int kTableIndex = 1;
  // The tag of the DELETE pushes ("MIC") differs from the Type of the requests ("Mic").
  static constexpr char kTag[] = "MIC";
  static constexpr char kType[] = "Mic";
  enum Code : int {
    kListCode = 65,
    kOneCode = 66,
    kRenameCode = 67,
    kUpdateCode = 68,  // also the alarm
    kDeleteCode = 69,
    kBroadcastCode = 70,
    kCallCode = 71,
  };

  VQMicManage();

  // Callback codes 19 (list), 20 (one), 22 (deleted), 21 (pushed); null keeps the stored one.
  using VQOneAndPushedManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  static std::string BuildGetByIdRequest(int cseq, int id);
  static std::string BuildRenameRequest(int cseq, int id, const char* name);
  static std::string BuildDeleteRequest(int cseq, int id);
  // Each empty for a null record, and for an id or region list that cannot be written
  // whole (xml::FitsWrittenList: longer than xml::kMaxWrittenIds, or a null array with a
  // positive count). A count of 0 with or without an array is an empty list.
  static std::string BuildUpdateRequest(int cseq, const VQMic* mic);
  static std::string BuildAlarmRequest(int cseq, const VQMicAlarm* alarm);
  static std::string BuildMicBroadcastRequest(int cseq, int micId, const int32_t* termIds, int count);
  static std::string BuildMicCallRequest(int cseq, int micId, int calledId);
  static std::string BuildMicXml(const VQMic* mic);

  // --- For maintainers; nothing in the library calls these ---
  using VQOneAndPushedManage::ClearCallbacks;
  // The request code of the last request built on the calling thread (0 before any):
  // each builder notes its code, per thread, so that host threads never share it.
  static int LastBuiltCode();
  // "QWL/1.0 200 OK" and "QWL/1.0 400 Error" with `cseq`.
  static std::string BuildOkReply(int cseq);
  static std::string BuildErrorReply(int cseq);

  // Reads one "Mic" element into `mic` (made new first).
  static void ParseMic(const TiXmlElement* element, VQMic& mic);
  // The "term" text: ids split at "," (empty pieces skipped), each kept as its low 16 bits,
  // at most VQ_MAX_MIC_TERMS of them; they replace the record's ids.
  static void ParseTermList(const char* text, VQMic& mic);

  // The list to the list callback, one microphone (the first of a "MicList") to the
  // one-microphone callback; every owned reply to the reply slot.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "MicList" tells each of its microphones to the pushed callback.
  void OnPush(const VQReceived& push) override;

 private:
  // The microphones of the top-level "MicList"; an array never made without one.
  static xml::RecordArray<VQMic> ParseMicList(const TiXmlDocument& doc);
  // Reads the first microphone of the top-level "MicList" into `mic`; false when there is
  // none.
  static bool ParseFirstMic(const TiXmlDocument& doc, Owned& mic);
};
