// The cascade manager: the server's two cascade links, the cascade server and the upper
// server, each carried as a "Server" element.
#pragma once

#include <string>

#include <tinyxml.h>

#include "managercenter.h"
#include "managers/record_manage.h"
#include "net/base_mgr.h"

class VQCascadeInfoManage : public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 19;
  // The Data names of the requests and pushes of the two links.
  static constexpr char kCascadeData[] = "CascadeServer";
  static constexpr char kUpperData[] = "UpperServer";
  enum Code : int {
    kGetCascadeCode = 138,
    kSetCascadeCode = 139,
    kGetUpperCode = 140,
    kSetUpperCode = 141,
  };

  VQCascadeInfoManage();

  // Every request carries Id 1. Empty for a null record.
  static std::string BuildGetCascadeServerRequest(int cseq);
  static std::string BuildSetCascadeServerRequest(int cseq, const VQCascadeServer* server);
  static std::string BuildGetUpperServerRequest(int cseq);
  static std::string BuildSetUpperServerRequest(int cseq, const VQCascadeServer* server);
  // One "Server" element: "id", "upperId", "name" (when not empty), "status", "ip" (when
  // not empty), "port"; "last" is never written.
  static std::string BuildServerXml(const VQCascadeServer* server);

  // Null clears a slot.
  void SetCallbacks(VQCascadeServerCallback cascade, VQCascadeServerCallback upper);

  // The "Server" of a reply to its link's callback; a reply without one fails the request.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "Server" with Data "CascadeServer" or "UpperServer" to that link's callback.
  void OnPush(const VQReceived& push) override;
  void OnItemDeleted(int) override {}

 private:
  // True when the document held a "Server".
  static bool Tell(const TiXmlDocument& doc, VQCascadeServerCallback callback);

  VQCallbackSlot<VQCascadeServerCallback> cascade_{nullptr};
  VQCallbackSlot<VQCascadeServerCallback> upper_{nullptr};
};
