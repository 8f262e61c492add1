#include "managers/call_strategy_mgr.h"

#include "managers/msg_check.h"

namespace {

// The id a new strategy carries before the server gives it one is not written.
constexpr int kUnwrittenId = 100;

constexpr xml::Field kCallStrategyFields[] = {
    xml::Int("id", XML_FIELD(YVCallStrategy, id)).NotWrittenWhen(kUnwrittenId).Identity(),
    xml::Text("name", XML_FIELD(YVCallStrategy, name)),
    xml::Int("user_id", XML_FIELD(YVCallStrategy, user_id)),
    xml::IdList(nullptr, "t", "id", XML_FIELD(YVCallStrategy, ids), XML_FIELD(YVCallStrategy, count)),
};
constexpr xml::RecordDesc kCallStrategyRecord = xml::Describe<YVCallStrategy>("CallStrategy", kCallStrategyFields);

}  // namespace

YVCallStrategyMgr::YVCallStrategyMgr() : VQRecordManage(kCallStrategyRecord) {
  SetOwnedCodes({kListCode, kAddCode, kUpdateCode, kDeleteCode});
  // The classifier has no name for "CallStrategy": this manager takes the pushes whose
  // root it names none of, and looks for its element itself.
  SetPushRoots({kVQMsgNone});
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

std::string YVCallStrategyMgr::BuildSetListRequest(int cseq, const std::vector<YVCallStrategy>* list) {
  return BuildSetBody(cseq, kData, xml::BuildListDocument(kCallStrategyRecord, kData, list));
}

int YVCallStrategyMgr::StrategyListsDiffer(const std::vector<YVCallStrategy>* a,
                                           const std::vector<YVCallStrategy>* b) {
  return xml::ListsDiffer(kCallStrategyRecord, a, b);
}

xml::RecordArray<YVCallStrategy> YVCallStrategyMgr::ListToArray(const std::vector<YVCallStrategy>* list) {
  return xml::CopyRows(kCallStrategyRecord, list);
}

void YVCallStrategyMgr::AssignStrategy(YVCallStrategy& target, const YVCallStrategy& source) {
  xml::CopyRecord(kCallStrategyRecord, &target, &source);
}

void YVCallStrategyMgr::DeleteStrategyRecord(YVCallStrategy* strategy) {
  xml::DeleteRecord(kCallStrategyRecord, strategy);
}

void YVCallStrategyMgr::OnResponse(int code, const VQReceived& reply) {
  OnListAddUpdateDeleteReply(code, reply.doc, {kListCode, kAddCode, kUpdateCode, kDeleteCode}, kData);
}

void YVCallStrategyMgr::OnPush(const VQReceived& push) { TellRecordIn(push.doc); }
