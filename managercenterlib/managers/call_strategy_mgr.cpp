#include "managers/call_strategy_mgr.h"

namespace {

// The id a new strategy carries before the server gives it one is not written.
constexpr int kUnwrittenId = 100;

constexpr xml::Field kCallStrategyFields[] = {
    xml::Int("id", XML_FIELD(YVCallStrategy, id)).NotWrittenWhen(kUnwrittenId),
    xml::Text("name", XML_FIELD(YVCallStrategy, name)),
    xml::Int("user_id", XML_FIELD(YVCallStrategy, user_id)),
    xml::IdList(nullptr, "t", "id", XML_FIELD(YVCallStrategy, ids), XML_FIELD(YVCallStrategy, count)),
};
constexpr xml::RecordDesc kCallStrategyRecord = xml::Describe<YVCallStrategy>("CallStrategy", kCallStrategyFields);

}  // namespace

YVCallStrategyMgr::YVCallStrategyMgr() : VQRecordManage(kCallStrategyRecord) {
  SetOwnedCodes({kListCode, kAddCode, kUpdateCode, kDeleteCode});
  SetTag(kData);
}

std::string YVCallStrategyMgr::BuildGetListRequest(int cseq) { return BuildGet(cseq, kData); }

std::string YVCallStrategyMgr::BuildAddRequest(int cseq, const YVCallStrategy* strategy) {
  return BuildAddBody(cseq, kData, BuildCallStrategyXml(strategy));
}

std::string YVCallStrategyMgr::BuildUpdateRequest(int cseq, const YVCallStrategy* strategy) {
  if (!strategy) return {};
  return BuildSetById(cseq, kData, strategy->id, BuildCallStrategyXml(strategy));
}

std::string YVCallStrategyMgr::BuildDeleteRequest(int cseq, int id) { return BuildDeleteByData(cseq, kData, id); }

std::string YVCallStrategyMgr::BuildCallStrategyXml(const YVCallStrategy* strategy) {
  return xml::BuildRecordDocument(kCallStrategyRecord, strategy);
}

void YVCallStrategyMgr::OnResponse(int code, const std::string& body) {
  OnListAddUpdateDeleteReply(code, body, {kListCode, kAddCode, kUpdateCode, kDeleteCode}, kData);
}

// The classifier has no name for "CallStrategy": the body's top-level element decides.
void YVCallStrategyMgr::OnPushData(const std::string& body) { TellRecordIn(body); }
