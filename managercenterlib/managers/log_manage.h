// The service log manager: the broadcast server's log of task events.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "managercenter.h"
#include "managers/record_manage.h"
#include "managers/record_xml.h"
#include "net/base_mgr.h"

// The log lines of the last answer read, kept as the manager's own copies. The run thread
// replaces them while any thread may copy them out, so they are held under a lock.
class VQServiceLogData {
 public:
  // Replaces the held lines by those of the XML text (none when it holds no log); 0.
  int Parse(const std::string& text);
  // Replaces the held lines by `lines`.
  void Hold(std::vector<VQServiceLogDataField> lines);
  // Appends a copy of every held line, in order; 0, or -1 for a null array.
  int CopyRecords(std::vector<VQServiceLogDataField>* out) const;

 private:
  mutable std::mutex mutex_;
  std::vector<VQServiceLogDataField> lines_;
};

class VQLogManage : public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 17;
  static constexpr int kGetServiceLogCode = 120;

  VQLogManage();

  // "GET QWL/1.0", CSeq, Data "GetServiceLogData"; no body.
  static std::string BuildGetServiceLogRequest(int cseq);

  // Null clears it.
  void SetCallback(VQServiceLogCallback callback) { callback_ = callback; }

  // The log lines of a "ServiceLogList": from its first child, which must be a "logline"
  // element, each element in turn whatever its name, up to the first one without "time".
  static std::vector<VQServiceLogDataField> ReadLogLines(const TiXmlDocument& doc);

  // The lines of the answer are held, then go to the callback (null and 0 for none); an
  // answer without a "ServiceLogList" fails the request.
  void OnResponse(int code, const VQReceived& reply) override;
  // The callback hears of no lines, then the request fails; the held lines stay.
  void OnError(int code) override;
  void OnItemDeleted(int) override {}

  // --- For maintainers; nothing in the library calls these ---
  // Appends a copy of every line held from the last answer; 0, or -1 for a null array.
  int GetRecords(std::vector<VQServiceLogDataField>* out) const { return logData_.CopyRecords(out); }
  // Holds the lines of a whole reply text, from its first "<?xml" on (none without one);
  // -1, with the held lines unchanged, for an empty text or one that never names a
  // "ServiceLogList".
  int ParseReplyText(const std::string& text);

 private:
  void Tell(const std::vector<VQServiceLogDataField>& lines) const;

  VQServiceLogData logData_;
  VQCallbackSlot<VQServiceLogCallback> callback_{nullptr};
};
