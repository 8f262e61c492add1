#include "managers/cascade_info_manage.h"

#include "managers/term_base_manage.h"

namespace {

// The one record of each link.
constexpr int kLinkId = 1;

constexpr xml::Field kServerFields[] = {
    xml::Int("id", XML_FIELD(VQCascadeServer, id)),
    xml::Int("upperId", XML_FIELD(VQCascadeServer, upperId)),
    xml::Text("name", XML_FIELD(VQCascadeServer, name)).OmittedWhenEmpty(),
    xml::UInt16("status", XML_FIELD(VQCascadeServer, status)),
    xml::Text("ip", XML_FIELD(VQCascadeServer, ip)).OmittedWhenEmpty(),
    xml::UInt16("port", XML_FIELD(VQCascadeServer, port)),
    xml::WideInt64("last", XML_FIELD(VQCascadeServer, last)).ReadOnly(),
};
constexpr xml::RecordDesc kServerRecord = xml::Describe<VQCascadeServer>("Server", kServerFields);

std::string BuildSet(int cseq, const char* data, const VQCascadeServer* server) {
  if (!server) return {};
  return VQTermBaseManage::BuildSetById(cseq, data, kLinkId, VQCascadeInfoManage::BuildServerXml(server));
}

}  // namespace

VQCascadeInfoManage::VQCascadeInfoManage() {
  SetOwnedCodes({kGetCascadeCode, kSetCascadeCode, kGetUpperCode, kSetUpperCode});
  SetPushDataNames({kCascadeData, kUpperData});
}

std::string VQCascadeInfoManage::BuildGetCascadeServerRequest(int cseq) {
  return VQTermBaseManage::BuildGetById(cseq, kCascadeData, kLinkId);
}

std::string VQCascadeInfoManage::BuildSetCascadeServerRequest(int cseq, const VQCascadeServer* server) {
  return BuildSet(cseq, kCascadeData, server);
}

std::string VQCascadeInfoManage::BuildGetUpperServerRequest(int cseq) {
  return VQTermBaseManage::BuildGetById(cseq, kUpperData, kLinkId);
}

std::string VQCascadeInfoManage::BuildSetUpperServerRequest(int cseq, const VQCascadeServer* server) {
  return BuildSet(cseq, kUpperData, server);
}

std::string VQCascadeInfoManage::BuildServerXml(const VQCascadeServer* server) {
  return xml::BuildRecordDocument(kServerRecord, server);
}

void VQCascadeInfoManage::SetCallbacks(VQCascadeServerCallback cascade, VQCascadeServerCallback upper) {
  cascade_ = cascade;
  upper_ = upper;
}

void VQCascadeInfoManage::OnResponse(int code, const VQReceived& reply) {
  const bool cascade = code == kGetCascadeCode || code == kSetCascadeCode;
  if (!cascade && code != kGetUpperCode && code != kSetUpperCode) return;
  Tell(reply.doc, cascade ? cascade_.load() : upper_.load());
}

void VQCascadeInfoManage::OnPush(const VQReceived& push) {
  if (push.data == kCascadeData) {
    Tell(push.doc, cascade_.load());
  } else if (push.data == kUpperData) {
    Tell(push.doc, upper_.load());
  }
}

bool VQCascadeInfoManage::Tell(const TiXmlDocument& doc, VQCascadeServerCallback callback) {
  xml::OwnedRecord<VQCascadeServer> server(kServerRecord);
  if (!xml::ReadRecordDocument(doc, kServerRecord.element, server)) return false;
  if (callback) callback(&server.Get());
  return true;
}
