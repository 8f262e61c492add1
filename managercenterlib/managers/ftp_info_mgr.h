// The FTP manager: the server's FTP account, kept in one record that each reply updates.
#pragma once

#include <string>

#include "managercenter.h"
#include "managers/record_manage.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"

class VQFtpInfoMgr : public VQTermBaseManage, public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 22;
  static constexpr int kGetFtpUserCode = 162;

  VQFtpInfoMgr();
  // Wipes the kept password.
  ~VQFtpInfoMgr() override;

  // "GET QWL/1.0", CSeq, Data "FtpUser".
  static std::string BuildGetFtpUserRequest(int cseq);

  // Null clears it. The callback receives the kept record; the host may read it only
  // during the call.
  void SetCallback(VQFtpUserCallback callback) { callback_ = callback; }

  // The "FtpUser" of the reply updates the kept record (an absent attribute leaves its
  // field as it was) and goes to the callback; a reply without one fails the request and
  // leaves the record as it was. The parsed reply's texts are wiped once read.
  void OnResponse(int code, const VQReceived& reply) override;
  void OnItemDeleted(int) override {}

 private:
  VQCallbackSlot<VQFtpUserCallback> callback_{nullptr};
  xml::OwnedRecord<VQFtpUser> kept_;  // run thread only
};
