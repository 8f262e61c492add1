#include "managers/user_manage.h"

#include "common/wipe.h"
#include "managers/msg_check.h"
#include "xml/xml_util.h"

VQUserManage::VQUserManage() : VQRecordManage(kUserRecord) {
  SetOwnedCodes({kListCode, kAddCode, kUpdateCode, kDeleteCode, kSpareCode});
  SetPushRoots({kVQMsgUserList, kVQMsgUser});
  SetTag(kData);
}

std::string VQUserManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, "UserList"); }

// The user document holds the password, as the request text does (whose sender wipes it).
std::string VQUserManage::BuildAddRequest(int cseq, const VQUser* user) {
  if (!user) return {};
  const VQWipedText body{BuildUserXml(*user)};
  return BuildAddBody(cseq, kData, body.text);
}

std::string VQUserManage::BuildUpdateRequest(int cseq, const VQUser* user) {
  if (!user) return {};
  const VQWipedText body{BuildUserXml(*user)};
  return BuildSetById(cseq, kData, user->id, body.text);
}

std::string VQUserManage::BuildDeleteRequest(int cseq, int id) { return BuildDeleteByData(cseq, kData, id); }

std::string VQUserManage::BuildUserXml(const VQUser& user) { return xml::BuildRecordDocument(kUserRecord, &user); }

std::unique_ptr<VQUserRecord> VQUserManage::ParseUser(const TiXmlNode* node) {
  const TiXmlElement* element = node ? node->ToElement() : nullptr;
  if (!element) return nullptr;
  auto record = std::make_unique<VQUserRecord>();
  xml::ReadRecord(kUserRecord, element, &record->Get());
  return record;
}

std::unique_ptr<VQUserRecord> VQUserManage::ParseUserDocument(const std::string& body) {
  TiXmlDocument doc;
  xml::Parse(doc, body);
  return ParseUser(xml::TopLevel(doc, "User"));
}

void VQUserManage::OnResponse(int code, const VQReceived& reply) {
  if (code == kListCode) {
    // Every child element of the list is a user, whatever its name; all of them arrive.
    // An empty list comes as an array of none, a missing one as null.
    xml::RecordArray<VQUser> users = ReadList(reply.doc, "UserList");
    if (VQUserListCallback list = GetListCallback()) list(users.data(), users.size());
    return;
  }
  if (code == kAddCode || code == kUpdateCode) KeepAndTellAdded(reply.doc);
  ReplyArrived();
}

// A pushed "UserList" holds no top-level "User" and so tells the host nothing.
void VQUserManage::OnPush(const VQReceived& push) { TellRecordIn(push.doc); }

VQUserManage& VQUserManage::LoadTimeInstance() {
  // Never destroyed: run threads may still read login replies while the process exits.
  static VQUserManage* const instance = new VQUserManage;
  return *instance;
}
