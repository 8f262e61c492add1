#include "managers/backup_mng.h"

const VQDataFirstShape VQBackupMng::kShapes[kRequestCount] = {
    {159, VQVerb::kSet, "BackupServer", VQShapeBody::kAttribute, "File", "backup_file"},
    {160, VQVerb::kSet, "RecoverServer", VQShapeBody::kAttribute, "File", "backup_file"},
};

VQBackupMng::VQBackupMng() { SetOwnedCodes({kShapes[kBackup].code, kShapes[kRecover].code}); }

std::string VQBackupMng::BuildBackupRequest(int cseq, const char* file) {
  return BuildDataFirstRequest(kShapes[kBackup], cseq, file);
}

std::string VQBackupMng::BuildRecoverRequest(int cseq, const char* file) {
  return BuildDataFirstRequest(kShapes[kRecover], cseq, file);
}
