#include "managers/log_manage.h"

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

constexpr char kList[] = "ServiceLogList";
constexpr char kXmlStart[] = "<?xml";

}  // namespace

int VQServiceLogData::Parse(const std::string& text) {
  TiXmlDocument doc;
  xml::Parse(doc, text);
  Hold(VQLogManage::ReadLogLines(doc));
  return 0;
}

void VQServiceLogData::Hold(std::vector<VQServiceLogDataField> lines) {
  std::lock_guard<std::mutex> hold(mutex_);
  lines_.swap(lines);
}

int VQServiceLogData::CopyRecords(std::vector<VQServiceLogDataField>* out) const {
  if (!out) return -1;
  std::lock_guard<std::mutex> hold(mutex_);
  out->insert(out->end(), lines_.begin(), lines_.end());
  return 0;
}

VQLogManage::VQLogManage() { SetOwnedCodes({kGetServiceLogCode}); }

std::string VQLogManage::BuildGetServiceLogRequest(int cseq) { return VQTermBaseManage::BuildGet(cseq, "GetServiceLogData"); }

std::vector<VQServiceLogDataField> VQLogManage::ReadLogLines(const TiXmlDocument& doc) {
  const TiXmlNode* first = xml::FirstChild(xml::TopLevel(doc, kList), kLogLineRecord.element);
  std::vector<const TiXmlElement*> rows;
  for (const TiXmlElement* e = first ? first->ToElement() : nullptr;
       e && e->Attribute("time") && rows.size() < xml::kMaxRows; e = xml::NextSiblingElement(e)) {
    rows.push_back(e);
  }
  std::vector<VQServiceLogDataField> lines(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    xml::InitRecord(kLogLineRecord, &lines[i]);
    xml::ReadRecord(kLogLineRecord, rows[i], &lines[i]);
  }
  return lines;
}

void VQLogManage::OnResponse(int code, const VQReceived& reply) {
  if (code != kGetServiceLogCode) return;
  std::vector<VQServiceLogDataField> lines = ReadLogLines(reply.doc);
  logData_.Hold(lines);
  Tell(lines);
}

void VQLogManage::OnError(int code) {
  if (code == kGetServiceLogCode) Tell({});
  VQBaseMgr::OnError(code);
}

int VQLogManage::ParseReplyText(const std::string& text) {
  if (text.empty() || text.find(kList) == std::string::npos) return -1;
  const size_t start = text.find(kXmlStart);
  return logData_.Parse(start == std::string::npos ? std::string() : text.substr(start));
}

void VQLogManage::Tell(const std::vector<VQServiceLogDataField>& lines) const {
  if (VQServiceLogCallback callback = callback_.load())
    callback(lines.empty() ? nullptr : lines.data(), static_cast<int>(lines.size()));
}
