// The scheme manager: the server's schemes, named records with a status, a level, a type
// and a remark, in three kinds (plain, amplifier and power schemes).
//
// Every request takes the kind; its code is 76 + 4 x kind + the operation (0 list, 1 add,
// 2 update, 3 delete). Replies and pushes call back for the plain kind only; a list is
// read from a "SchemeList", whatever the kind.
//
// Nothing is shared between the host threads that build requests and the run thread
// that reads replies but the callbacks. A delete reply without a scheme tells the host
// the id that its own request named, which travels with that request (VQMgrMsg). The id
// of the scheme that an add's reply holds (0 when it holds none) goes back to that add
// alone (VQMgrMsg), and the centre writes it into the host's record.
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"

enum VQSchemeType : int {
  kScheme = 0,
  kAmpScheme = 1,
  kPowerScheme = 2,
};

class VQSchemeManage : public VQRecordManage<VQScheme, VQSchemeListCallback, VQSchemeCallback> {
 public:
  static constexpr int kTableIndex = 16;
  enum Operation : int { kList = 0, kAdd = 1, kUpdate = 2, kDelete = 3 };
  static constexpr int kFirstCode = 76;
  static constexpr int kLastCode = 87;
  static constexpr int CodeOf(VQSchemeType kind, Operation op) { return kFirstCode + 4 * kind + op; }

  VQSchemeManage();

  // Each non-null callback replaces the stored one; null keeps it. The second is kept but
  // never called.
  void SetCallbacks(VQSchemeListCallback list, VQSchemeListCallback second, VQSchemeCallback one,
                    VQDeletedItemCallback deleted);
  VQSchemeListCallback GetSecondCallback() const { return second_.load(); }

  // Empty for a null scheme or a kind outside the three. The add request sets the host's
  // scheme's type to the kind, spare to 0 and Status to 1; the toggle flips Status between
  // 0 and 1 and sends the update. The delete names the scheme's id, which is sent with
  // it so that its reply can tell it.
  static std::string BuildGetListRequest(int cseq, VQSchemeType kind);
  static std::string BuildAddRequest(int cseq, VQScheme* scheme, VQSchemeType kind);
  static std::string BuildUpdateRequest(int cseq, const VQScheme* scheme, VQSchemeType kind);
  static std::string BuildDeleteRequest(int cseq, const VQScheme* scheme, VQSchemeType kind);
  static std::string BuildToggleStatusRequest(int cseq, VQScheme* scheme, VQSchemeType kind);
  // The XML declaration and one element named after the kind's single Data name.
  static std::string BuildSchemeDocument(const VQScheme* scheme, VQSchemeType kind);

  // A delete reply without a scheme tells the id its request named.
  void OnResponse(int code, const VQReceived& reply) override;
  // A pushed single scheme of any kind goes to the one-scheme callback.
  void OnPush(const VQReceived& push) override;

 private:
  VQCallbackSlot<VQSchemeListCallback> second_{nullptr};
};
