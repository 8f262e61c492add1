// The broadcast manager: the server's broadcast records (a source, the regions it
// addresses, external ids and files). No export sends its requests or sets its callbacks
// yet; it reads the replies and pushes that concern it like every manager.
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/one_and_pushed_manage.h"

class VQBroadcastManage : public VQOneAndPushedManage<VQBroadcast, VQBroadcastListCallback, VQBroadcastCallback> {
 public:
  static constexpr int kTableIndex = 3;
  // The tag of the DELETE pushes ("BROADCAST") differs from the Type of the requests
  // ("Broadcast").
  static constexpr char kTag[] = "BROADCAST";
  static constexpr char kType[] = "Broadcast";
  enum Code : int {
    kListCode = 88,
    kOneCode = 89,
    kUpdateCode = 90,
    kDeleteCode = 91,
  };

  VQBroadcastManage();

  // Null keeps the stored callback.
  using VQOneAndPushedManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  static std::string BuildGetByIdRequest(int cseq, int id);
  // The Broadcast document without the source settings; empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQBroadcast* broadcast);
  static std::string BuildDeleteRequest(int cseq, int id);
  // "Broadcast" with its attributes (the source settings "esrc" to "elv" only when asked
  // for), and always its "Region", "External" and "File" lists. Empty for a null record.
  static std::string BuildBroadcastXml(const VQBroadcast* broadcast, bool withSourceSettings);

  // Reads one "Broadcast" element into `broadcast` (made new first).
  static void ParseBroadcastElement(const TiXmlElement* element, VQBroadcast& broadcast);
  // The order of the list: a before b when a's id is greater.
  static bool IdGreaterThan(const VQBroadcast& a, const VQBroadcast& b);

  // The list, largest id first, to the list callback (null without a "BroadcastList"); the
  // first broadcast of the reply to a request of one or to an update to the one-record
  // callback; every owned reply but the list to the reply slot.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "BroadcastList" tells its first broadcast to the pushed callback.
  void OnPush(const VQReceived& push) override;

 private:
  // The broadcasts of the top-level "BroadcastList", sorted stably by IdGreaterThan; an
  // array never made without one.
  static xml::RecordArray<VQBroadcast> ParseBroadcastList(const TiXmlDocument& doc);
  // Reads the first broadcast of the top-level "BroadcastList" into `broadcast`; false
  // when there is none.
  static bool ParseFirstBroadcast(const TiXmlDocument& doc, Owned& broadcast);
};
