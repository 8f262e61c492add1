// The user manager: the server's user accounts, and the "User" element that carries a
// VQUser in XML.
#pragma once

#include <memory>
#include <string>

#include <tinyxml.h>

#include "managercenter.h"
#include "managers/record_manage.h"
#include "managers/user_record.h"

class VQUserManage : public VQRecordManage<VQUser, VQUserListCallback, VQUserCallback> {
 public:
  static constexpr int kTableIndex = 7;
  // The tag of the DELETE pushes, the Data of every request but the list.
  static constexpr char kData[] = "User";
  enum Code : int {
    kListCode = 121,
    kAddCode = 122,
    kUpdateCode = 123,
    kDeleteCode = 124,
    kSpareCode = 125,  // owned; no request carries it
  };

  VQUserManage();

  // Callback codes 11 (list), 13 (deleted), 12 (one); null keeps the stored one.
  using VQRecordManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  // Empty for a null record.
  static std::string BuildAddRequest(int cseq, const VQUser* user);
  static std::string BuildUpdateRequest(int cseq, const VQUser* user);
  static std::string BuildDeleteRequest(int cseq, int id);

  // The user document: the XML declaration, then one "User" element with the attributes
  // id, name, lv, fn, pw, m, ml, tl and the four id lists "TermList", "Captures", "Mics"
  // and "Fires" (each written, also when empty), one <t i="id" /> per id.
  static std::string BuildUserXml(const VQUser& user);

  // Reads a "User" element into a new record: null for a null node or one that is not an
  // element. Missing attributes keep the new-record values, texts are cut to their
  // fields, lv is held to 1..100. Each id list comes from the first child of that name,
  // one id per child element (its "i", 0 without one), at most kMaxUserIds.
  // Keeps no state: any thread may call it.
  static std::unique_ptr<VQUserRecord> ParseUser(const TiXmlNode* node);
  // ParseUser of the top-level "User" of `body`; null when there is none.
  static std::unique_ptr<VQUserRecord> ParseUserDocument(const std::string& body);

  // The list ("UserList", every child element a user) to the list callback; the user of
  // an add or update reply to the one callback; every owned reply to the reply slot.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "User" goes to the one callback.
  void OnPush(const VQReceived& push) override;

  // The user manager that the library keeps for the life of the process to read the
  // user of login replies for every centre; it is in no centre's table.
  static VQUserManage& LoadTimeInstance();
};
