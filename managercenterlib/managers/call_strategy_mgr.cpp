#include "managers/call_strategy_mgr.h"

#include "net/mgr_msg.h"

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

using Strategy = xml::OwnedRecord<YVCallStrategy>;

}  // namespace

YVCallStrategyMgr::YVCallStrategyMgr() {
  SetOwnedCodes({kListCode, kAddCode, kUpdateCode, kDeleteCode});
  SetTag(kData);
}

void YVCallStrategyMgr::SetCallbacks(YVCallStrategyListCallback list, VQDeletedItemCallback deleted,
                                     YVCallStrategyCallback one) {
  KeepUnlessNull(list_, list);
  if (deleted) SetDeletedItemCallback(deleted);
  KeepUnlessNull(one_, one);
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
  switch (code) {
    case kListCode: {
      // Every child element of the list is a strategy, whatever its name.
      xml::RecordArray<YVCallStrategy> strategies =
          xml::ReadListDocument<YVCallStrategy>(kCallStrategyRecord, body, kData);
      if (YVCallStrategyListCallback list = list_.load())
        list(strategies.size() > 0 ? strategies.data() : nullptr, strategies.size());
      break;
    }
    case kAddCode: {
      Strategy added(kCallStrategyRecord);
      lastAddedId_ = xml::ReadRecordDocument(body, "CallStrategy", added) ? added->id : 0;
      break;
    }
    case kUpdateCode: {
      Strategy updated(kCallStrategyRecord);
      YVCallStrategyCallback one = one_.load();
      if (xml::ReadRecordDocument(body, "CallStrategy", updated) && one) one(&updated.Get());
      break;
    }
    case kDeleteCode:
      VQMgrMsg::GetInstance()->SetReply(true, true);
      break;
    default:
      break;
  }
}

void YVCallStrategyMgr::OnPushData(const std::string& body) {
  // The classifier has no name for "CallStrategy": the body's top-level element decides.
  Strategy pushed(kCallStrategyRecord);
  YVCallStrategyCallback one = one_.load();
  if (xml::ReadRecordDocument(body, "CallStrategy", pushed) && one) one(&pushed.Get());
}
