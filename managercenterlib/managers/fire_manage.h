// The fire manager: the server's fire-alarm inputs and the fire regions of each, with the
// terminals that belong to a region.
#pragma once

#include <memory>
#include <string>

#include "managercenter.h"
#include "managers/one_and_pushed_manage.h"

class VQFireManage : public VQOneAndPushedManage<VQFire, VQFireListCallback, VQFireCallback> {
 public:
  static constexpr int kTableIndex = 4;
  // The tag of the DELETE pushes and the Type of the requests.
  static constexpr char kTag[] = "FR";
  enum Code : int {
    kListCode = 111,
    kOneCode = 112,
    kDeleteCode = 113,
    kRenameCode = 114,
    kUpdateCode = 115,
  };

  VQFireManage();

  // Callback codes 30 (list), 32 (deleted), 31 (pushed); null keeps the stored one. The
  // one-record callback is kept, but no reply reaches it: a single fire input comes to
  // the pushed callback.
  using VQOneAndPushedManage::SetCallbacks;

  static std::string BuildGetListRequest(int cseq);
  static std::string BuildGetByIdRequest(int cseq, int id);
  static std::string BuildDeleteRequest(int cseq, int id);
  static std::string BuildRenameRequest(int cseq, int id, const char* name);
  // Empty for a null record.
  static std::string BuildUpdateRequest(int cseq, const VQFire* fire);
  // "Fire" with "id", "name", "status" and "ip", and a "FireRegion" holding an "r" per
  // region with a "Term" per terminal.
  static std::string BuildFireXml(const VQFire* fire);

  // Reads one "Fire" element into `fire` (made new first).
  static void ParseFire(const TiXmlElement* element, VQFire& fire);
  // For maintainers (nothing in the library calls it): the first child element of the
  // top-level "FireList", with its regions, in a new record; a new empty record without one.
  static std::unique_ptr<xml::OwnedRecord<VQFire>> ParseFirstFire(const TiXmlDocument& doc);

  // The list to the list callback; one fire input (every one of its "FireList") to the
  // pushed callback; every other owned reply to the reply slot.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed "FireList" tells each of its inputs to the pushed callback.
  void OnPush(const VQReceived& push) override;

 private:
  // The inputs of the top-level "FireList"; an array never made without one.
  static xml::RecordArray<VQFire> ParseFireList(const TiXmlDocument& doc);
};
