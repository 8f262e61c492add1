// The backup manager: the server backs its configuration up to a named file on the
// server, or restores it from one.
#pragma once

#include <string>

#include "managers/data_first_request.h"
#include "net/base_mgr.h"

class VQBackupMng : public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 21;
  enum Request : int { kBackup, kRecover, kRequestCount };
  // Data "BackupServer" or "RecoverServer" before the CSeq; a "File" element whose
  // "backup_file" holds the file name.
  static const VQDataFirstShape kShapes[kRequestCount];

  VQBackupMng();

  // Empty for a null file name.
  static std::string BuildBackupRequest(int cseq, const char* file);
  static std::string BuildRecoverRequest(int cseq, const char* file);

  // The reply's status line is the outcome; its body is not read.
  void OnResponse(int, const VQReceived&) override {}
  void OnItemDeleted(int) override {}
};
