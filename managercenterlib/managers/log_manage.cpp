#include "managers/log_manage.h"

#include <vector>

#include "managers/reply_outcome.h"
#include "xml/xml_util.h"

namespace {

constexpr xml::Field kLogLineFields[] = {
    xml::Int("time", XML_FIELD(VQServiceLogDataField, time)),
    xml::Text("task_name", XML_FIELD(VQServiceLogDataField, task_name)),
    xml::Text("task_type", XML_FIELD(VQServiceLogDataField, task_type)),
    xml::Text("event", XML_FIELD(VQServiceLogDataField, event)),
    xml::Text("user", XML_FIELD(VQServiceLogDataField, user)),
    xml::Text("result", XML_FIELD(VQServiceLogDataField, result)),
};
constexpr xml::RecordDesc kLogLineRecord = xml::Describe<VQServiceLogDataField>("logline", kLogLineFields);

}  // namespace

VQLogManage::VQLogManage() { SetOwnedCodes({kGetServiceLogCode}); }

std::string VQLogManage::BuildGetServiceLogRequest(int cseq) { return VQTermBaseManage::BuildGet(cseq, "GetServiceLogData"); }

xml::RecordArray<VQServiceLogDataField> VQLogManage::ReadLogLines(const TiXmlDocument& doc) {
  const TiXmlNode* first = xml::FirstChild(xml::TopLevel(doc, "ServiceLogList"), kLogLineRecord.element);
  std::vector<const TiXmlElement*> rows;
  for (const TiXmlElement* e = first ? first->ToElement() : nullptr;
       e && e->Attribute("time") && rows.size() < xml::kMaxRows; e = xml::NextSiblingElement(e)) {
    rows.push_back(e);
  }
  xml::RecordArray<VQServiceLogDataField> lines(kLogLineRecord, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) xml::ReadRecord(kLogLineRecord, rows[i], &lines[i]);
  return lines;
}

void VQLogManage::OnResponse(int code, const VQReceived& reply) {
  if (code != kGetServiceLogCode) return;
  Tell(ReadLogLines(reply.doc));
  ReportReplyRead(xml::TopLevel(reply.doc, "ServiceLogList") != nullptr);
}

void VQLogManage::OnError(int code) {
  if (code == kGetServiceLogCode) Tell({});
  VQBaseMgr::OnError(code);
}

void VQLogManage::Tell(xml::RecordArray<VQServiceLogDataField> lines) const {
  if (VQServiceLogCallback callback = callback_.load()) callback(lines.size() > 0 ? lines.data() : nullptr, lines.size());
}
