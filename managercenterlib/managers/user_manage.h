// The user manager: the "User" element that carries a VQUser in XML, its writer and its
// reader.
#pragma once

#include <memory>
#include <string>

#include <tinyxml.h>

#include "managercenter.h"
#include "managers/user_record.h"

class VQUserManage {
 public:
  VQUserManage() = default;
  virtual ~VQUserManage() = default;
  VQUserManage(const VQUserManage&) = delete;
  VQUserManage& operator=(const VQUserManage&) = delete;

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

  // The user manager that the library keeps for the life of the process to read the
  // user of login replies for every centre; it is in no centre's table.
  static VQUserManage& LoadTimeInstance();
};
