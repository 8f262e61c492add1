/*
 * Finds the XML declaration in a message, parses from there and tries the known root names in
 * order. The one-argument CheckMsgType runs the other on a document it then drops.
 */
#include "managers/msg_check.h"

#include "xml/xml_util.h"
#include "net/command_request.h"

// The position is the VQMsgCheckType value, so both lists must change together: "MicList" stands
// at 6, which is kVQMsgMicList. A name too few would compile and leave a null at the end.
const char* const VQMsgCheck::kRootNames[kVQMsgNone] = {
    "BroadcastList", "Broadcast",        "CapList",         "Cap",
    "FireList",      "Fire",             "MicList",         "Mic",
    "TaskList",      "Task",             "AmpTaskList",     "AmpTask",
    "PowerTaskList", "PowerTask",        "BroadcastRegions", "Region",
    "SchemeList",    "Scheme",           "AmpSchemeList",   "AmpScheme",
    "PowerSchemeList", "PowerScheme",    "SwitchPowerList", "SwitchPower",
    "TerminalList",  "UserList",         "User",            "DeletePlayTask",
    "DeleteAmpTask", "DeletePowerTask",  "LevelList",       "Level",
    "Login",         "ServiceLogList",   "Server",          "ServerList",
    "MapsItemList",  "MapsItem",
};

std::string VQMsgCheck::GetXmlPart(const std::string& message) {
  const size_t at = message.find(VQCommandRequest::kXmlDeclaration);
  return at == std::string::npos ? std::string() : message.substr(at);
}

VQMsgCheckType VQMsgCheck::CheckMsgType(const std::string& message) {
  TiXmlDocument doc;
  return CheckMsgType(message, doc);
}

VQMsgCheckType VQMsgCheck::CheckMsgType(const std::string& message, TiXmlDocument& doc) {
  // Cleared first, so a reused document keeps nothing of an earlier message when no declaration is
  // found.
  doc.Clear();
  const size_t at = message.find(VQCommandRequest::kXmlDeclaration);
  if (at == std::string::npos) return kVQMsgNone;
  if (!xml::Parse(doc, message.c_str() + at)) return kVQMsgNone;
  // The lowest index wins: with "Mic" and "MicList" both at top level the result is 6, not 7.
  for (int i = 0; i < kVQMsgNone; ++i)
    if (xml::TopLevel(doc, kRootNames[i])) return static_cast<VQMsgCheckType>(i);
  return kVQMsgNone;
}
