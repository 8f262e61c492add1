// The service log manager: the broadcast server's log of task events.
#pragma once

#include <string>

#include <tinyxml.h>

#include "managercenter.h"
#include "managers/record_manage.h"
#include "managers/record_xml.h"
#include "net/base_mgr.h"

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
  static xml::RecordArray<VQServiceLogDataField> ReadLogLines(const TiXmlDocument& doc);

  // The lines of the answer to the callback (null and 0 for none); an answer without a
  // "ServiceLogList" fails the request.
  void OnResponse(int code, const VQReceived& reply) override;
  // The callback hears of no lines, then the request fails.
  void OnError(int code) override;
  void OnItemDeleted(int) override {}

 private:
  void Tell(xml::RecordArray<VQServiceLogDataField> lines) const;

  VQCallbackSlot<VQServiceLogCallback> callback_{nullptr};
};
