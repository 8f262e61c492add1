// Classifies a received XML body by its root element.
#pragma once

#include <string>

#include <tinyxml.h>

#include "net/base_mgr.h"

// The index of a body's root element in VQMsgCheck's table of names; kVQMsgNone when the
// body holds no XML declaration, nothing after it, or no root element of the table.
enum VQMsgCheckType : int {
  kVQMsgBroadcastList = 0,
  kVQMsgBroadcast = 1,
  kVQMsgCapList = 2,
  kVQMsgCap = 3,
  kVQMsgFireList = 4,
  kVQMsgFire = 5,
  kVQMsgMicList = 6,
  kVQMsgMic = 7,
  kVQMsgTaskList = 8,
  kVQMsgTask = 9,
  kVQMsgAmpTaskList = 10,
  kVQMsgAmpTask = 11,
  kVQMsgPowerTaskList = 12,
  kVQMsgPowerTask = 13,
  kVQMsgBroadcastRegions = 14,
  kVQMsgRegion = 15,
  kVQMsgSchemeList = 16,
  kVQMsgScheme = 17,
  kVQMsgAmpSchemeList = 18,
  kVQMsgAmpScheme = 19,
  kVQMsgPowerSchemeList = 20,
  kVQMsgPowerScheme = 21,
  kVQMsgSwitchPowerList = 22,
  kVQMsgSwitchPower = 23,
  kVQMsgTerminalList = 24,
  kVQMsgUserList = 25,
  kVQMsgUser = 26,
  kVQMsgDeletePlayTask = 27,
  kVQMsgDeleteAmpTask = 28,
  kVQMsgDeletePowerTask = 29,
  kVQMsgLevelList = 30,
  kVQMsgLevel = 31,
  kVQMsgLogin = 32,
  kVQMsgServiceLogList = 33,
  kVQMsgServer = 34,
  kVQMsgServerList = 35,
  kVQMsgMapsItemList = 36,
  kVQMsgMapsItem = 37,
  kVQMsgNone = 38,
};

class VQMsgCheck {
 public:
  // The root element names, indexed by VQMsgCheckType.
  static const char* const kRootNames[kVQMsgNone];

  virtual ~VQMsgCheck() = default;

  // Parses `message` from the first exact XML declaration on and gives the lowest index
  // whose name a top-level node of the document bears. Keeps no state: any thread.
  static VQMsgCheckType CheckMsgType(const std::string& message);
  // The same, leaving the parsed document in `doc` (empty for kVQMsgNone without a
  // declaration) so that a push is parsed once to be classified and read.
  static VQMsgCheckType CheckMsgType(const std::string& message, TiXmlDocument& doc);
  // The text from the XML declaration on; empty without one.
  static std::string GetXmlPart(const std::string& message);
};

// A body parsed and classified once, as the dispatch hands it to each of its receivers.
// It refers to the texts it is given, which must outlive it.
class VQParsedBody {
 public:
  explicit VQParsedBody(const std::string& body, const std::string& data = kNoData)
      : root_(VQMsgCheck::CheckMsgType(body, doc_)), received_{doc_, root_, data, body} {}
  // The body handed on as text alone, never parsed: for a reply that carries a password,
  // whose reader takes it from the text itself.
  struct TextOnly {};
  VQParsedBody(const std::string& body, TextOnly) : root_(kVQMsgNone), received_{doc_, root_, kNoData, body} {}
  VQParsedBody(std::string&&, const std::string& = kNoData) = delete;
  VQParsedBody(const std::string&, std::string&&) = delete;
  VQParsedBody(const VQParsedBody&) = delete;
  VQParsedBody& operator=(const VQParsedBody&) = delete;

  const VQReceived& Get() const { return received_; }
  operator const VQReceived&() const { return received_; }

 private:
  static inline const std::string kNoData;

  TiXmlDocument doc_;
  const int root_;
  const VQReceived received_;
};
