#include "managers/scheme_manage.h"

#include <vector>

#include "managers/msg_check.h"
#include "net/command_request.h"

namespace {

struct KindNames {
  const char* listData;
  const char* singleData;  // also the element the scheme is written as, and a deletion's Type
  int listRoot;
  int singleRoot;
};

constexpr KindNames kKinds[] = {
    {"SchemeListData", "SchemeData", kVQMsgSchemeList, kVQMsgScheme},
    {"AmpSchemeListData", "AmpSchemeData", kVQMsgAmpSchemeList, kVQMsgAmpScheme},
    {"PowerSchemeListData", "PowerSchemeData", kVQMsgPowerSchemeList, kVQMsgPowerScheme},
};
constexpr int kKindCount = 3;
// The one list element read, for every kind.
constexpr char kListElement[] = "SchemeList";

bool IsKind(int kind) { return kind >= 0 && kind < kKindCount; }

constexpr xml::Field kSchemeFields[] = {
    xml::Int("Id", XML_FIELD(VQScheme, Id)),
    xml::Text("SchemeName", XML_FIELD(VQScheme, SchemeName)),
    xml::Int("Status", XML_FIELD(VQScheme, Status)),
    xml::Text("SchemeRemark", XML_FIELD(VQScheme, SchemeRemark)),
    xml::Int("level", XML_FIELD(VQScheme, level)),
    xml::Int("type", XML_FIELD(VQScheme, type)),
};
// Read as the single roots, written as the single Data names.
constexpr xml::RecordDesc kSchemeRecord = xml::Describe<VQScheme>("Scheme", kSchemeFields);
constexpr xml::RecordDesc kAmpSchemeRecord = xml::Describe<VQScheme>("AmpScheme", kSchemeFields);
constexpr xml::RecordDesc kPowerSchemeRecord = xml::Describe<VQScheme>("PowerScheme", kSchemeFields);
constexpr xml::RecordDesc kReadRecords[] = {kSchemeRecord, kAmpSchemeRecord, kPowerSchemeRecord};
constexpr xml::RecordDesc kWrittenRecords[] = {
    xml::Describe<VQScheme>("SchemeData", kSchemeFields),
    xml::Describe<VQScheme>("AmpSchemeData", kSchemeFields),
    xml::Describe<VQScheme>("PowerSchemeData", kSchemeFields),
};

// The kind whose single root `root` is, -1 for none.
int KindOfSingleRoot(int root) {
  for (int kind = 0; kind < kKindCount; ++kind)
    if (kKinds[kind].singleRoot == root) return kind;
  return -1;
}
bool IsListRoot(int root) {
  for (const KindNames& names : kKinds)
    if (names.listRoot == root) return true;
  return false;
}

using Scheme = xml::OwnedRecord<VQScheme>;

// The single scheme of the document's root, read into a new record; false without one.
bool ReadSingle(const VQReceived& received, Scheme& scheme) {
  const int kind = KindOfSingleRoot(received.root);
  return kind >= 0 && xml::ReadRecordDocument(received.doc, kReadRecords[kind].element, scheme);
}

}  // namespace

VQSchemeManage::VQSchemeManage() : VQRecordManage(kSchemeRecord) {
  std::vector<int> codes;
  for (int code = kFirstCode; code <= kLastCode; ++code) codes.push_back(code);
  SetOwnedCodes(codes.data(), static_cast<int>(codes.size()));
  SetPushRoots({kVQMsgScheme, kVQMsgAmpScheme, kVQMsgPowerScheme});
  SetTags({kKinds[kScheme].singleData, kKinds[kAmpScheme].singleData, kKinds[kPowerScheme].singleData});
}

void VQSchemeManage::SetCallbacks(VQSchemeListCallback list, VQSchemeListCallback second, VQSchemeCallback one,
                                  VQDeletedItemCallback deleted) {
  VQRecordManage::SetCallbacks(list, deleted, one);
  KeepUnlessNull(second_, second);
}

std::string VQSchemeManage::BuildGetListRequest(int cseq, VQSchemeType kind) {
  if (!IsKind(kind)) return {};
  return BuildGet(cseq, kKinds[kind].listData);
}

std::string VQSchemeManage::BuildAddRequest(int cseq, VQScheme* scheme, VQSchemeType kind) {
  if (!scheme || !IsKind(kind)) return {};
  scheme->type = kind;
  scheme->spare = 0;
  scheme->Status = 1;
  const std::string body = BuildSchemeDocument(scheme, kind);
  // The one request of the manager with Data before CSeq.
  VQCommandRequest request;
  request.StartAdd();
  request.AddData(kKinds[kind].singleData);
  request.AddCSeq(cseq);
  request.AddContextLength(static_cast<int>(body.size()));
  request.EndHeaders();
  request.AddBody(body);
  return request.TakeRequest();
}

std::string VQSchemeManage::BuildUpdateRequest(int cseq, const VQScheme* scheme, VQSchemeType kind) {
  if (!scheme || !IsKind(kind)) return {};
  return VQCommandRequest().BuildSetBody(cseq, kKinds[kind].singleData, BuildSchemeDocument(scheme, kind).c_str());
}

std::string VQSchemeManage::BuildDeleteRequest(int cseq, const VQScheme* scheme, VQSchemeType kind) {
  if (!scheme || !IsKind(kind)) return {};
  return BuildDeleteByData(cseq, kKinds[kind].singleData, scheme->Id);
}

std::string VQSchemeManage::BuildToggleStatusRequest(int cseq, VQScheme* scheme, VQSchemeType kind) {
  if (!scheme || !IsKind(kind)) return {};
  scheme->Status = scheme->Status == 0 ? 1 : 0;
  return BuildUpdateRequest(cseq, scheme, kind);
}

std::string VQSchemeManage::BuildSchemeDocument(const VQScheme* scheme, VQSchemeType kind) {
  if (!IsKind(kind)) return {};
  return xml::BuildRecordDocument(kWrittenRecords[kind], scheme);
}

void VQSchemeManage::OnResponse(int code, const VQReceived& reply) {
  if (code < kFirstCode || code > kLastCode) return;
  const int kind = (code - kFirstCode) / 4;
  const int op = (code - kFirstCode) % 4;
  Scheme scheme(kSchemeRecord);
  bool carried = false;
  if (IsListRoot(reply.root)) {
    xml::RecordArray<VQScheme> rows = ReadList(reply.doc, kListElement);
    if (rows.made()) TellList(std::move(rows));
  } else {
    carried = ReadSingle(reply, scheme);
  }
  if (op == kAdd) VQMgrMsg::GetInstance()->SetReplyId(carried ? scheme.Get().Id : 0);
  // Only the plain kind's add, update and delete call back; an add or update whose reply
  // holds no scheme has nothing to tell.
  if (kind == kScheme) {
    if ((op == kAdd || op == kUpdate) && carried) TellRecord(scheme.Get());
    if (op == kDelete) {
      // Without a scheme in the reply: the id this reply's own request named.
      const int id = carried ? scheme.Get().Id : VQMgrMsg::GetInstance()->GetNamedId();
      if (VQDeletedItemCallback deleted = GetDeletedItemCallback()) deleted(id);
    }
  }
  ReplyArrived();
}

void VQSchemeManage::OnPush(const VQReceived& push) {
  Scheme scheme(kSchemeRecord);
  if (ReadSingle(push, scheme)) TellRecord(scheme.Get());
}
