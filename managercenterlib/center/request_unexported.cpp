// Request methods that no export reaches: broadcasts (table position 3), levels (8), the
// service log (17), media files (18), cascade servers (19), backup (21), the FTP account
// (22) and the terminal groups, which the centre holds outside its table.
#include <string>

#include "center/manage_center.h"
#include "managers/backup_mng.h"
#include "managers/broadcast_manage.h"
#include "managers/cascade_info_manage.h"
#include "managers/ftp_info_mgr.h"
#include "managers/level_manage.h"
#include "managers/log_manage.h"
#include "managers/media_manage.h"

namespace {

using Broadcasts = VQBroadcastManage;
using Levels = VQLevelManage;
using Logs = VQLogManage;
using Media = VQMediaManage;
using Cascades = VQCascadeInfoManage;
using Backups = VQBackupMng;
using Ftp = VQFtpInfoMgr;

}  // namespace

// Posted, while the other three broadcast requests wait for their reply.
int VQManageCenter::GetBroadcastList() {
  return Request<Broadcasts>(Broadcasts::kTableIndex, Broadcasts::kListCode, WaitMode::kPosted,
                             [](Broadcasts&, int cseq) { return Broadcasts::BuildGetListRequest(cseq); });
}

// Waits, so a caller learns from the result whether the server answered with an error.
int VQManageCenter::GetBroadcastById(int id) {
  return Request<Broadcasts>(Broadcasts::kTableIndex, Broadcasts::kOneCode, WaitMode::kWaits,
                             [&](Broadcasts&, int cseq) { return Broadcasts::BuildGetByIdRequest(cseq, id); });
}

// The builder holds the record pointer by reference, which is sound because the call waits: the
// record need not outlive it.
int VQManageCenter::UpdateBroadcast(const VQBroadcast* broadcast) {
  return Request<Broadcasts>(Broadcasts::kTableIndex, Broadcasts::kUpdateCode, WaitMode::kWaits,
                             [&](Broadcasts&, int cseq) { return Broadcasts::BuildUpdateRequest(cseq, broadcast); });
}

int VQManageCenter::DeleteBroadcast(int id) {
  return Request<Broadcasts>(Broadcasts::kTableIndex, Broadcasts::kDeleteCode, WaitMode::kWaits,
                             [&](Broadcasts&, int cseq) { return Broadcasts::BuildDeleteRequest(cseq, id); });
}

int VQManageCenter::GetLevelList() {
  return Request<Levels>(Levels::kTableIndex, Levels::kListCode, WaitMode::kPosted,
                         [](Levels&, int cseq) { return Levels::BuildGetListRequest(cseq); });
}

// Sends the whole level table in one request and waits for the answer.
int VQManageCenter::SetLevelList(const VQLevel* levels, int count) {
  // A null array is refused only with a positive count: (null, 3) gives kSendNoRequest, while
  // (null, 0) goes on to the builder as an empty list.
  if (!levels && count > 0) return kSendNoRequest;
  return Request<Levels>(Levels::kTableIndex, Levels::kSetListCode, WaitMode::kWaits,
                         [&](Levels&, int cseq) { return Levels::BuildSetListRequest(cseq, levels, count); });
}

// Posted, so a refusal by the server does not show in the result. The service log callback tells
// of it instead, with null and 0, which is also what an answer without log lines gives.
int VQManageCenter::GetServiceLog() {
  return Request<Logs>(Logs::kTableIndex, Logs::kGetServiceLogCode, WaitMode::kPosted,
                       [](Logs&, int cseq) { return Logs::BuildGetServiceLogRequest(cseq); });
}

// Copy and move share one code, and the builder alone decides which of them is asked for. Both
// paths have the same type, so a swap of source and destination compiles. The sequence number
// comes last here, not first as in most builders of this file.
int VQManageCenter::CopyMediaFile(const char* source, const char* destination) {
  return Request<Media>(Media::kTableIndex, Media::kMediaCode, WaitMode::kWaits,
                        [&](Media&, int cseq) { return Media::BuildCopyRequest(source, destination, cseq); });
}

int VQManageCenter::MoveMediaFile(const char* source, const char* destination) {
  return Request<Media>(Media::kTableIndex, Media::kMediaCode, WaitMode::kWaits,
                        [&](Media&, int cseq) { return Media::BuildMoveRequest(source, destination, cseq); });
}

// Waits although it only reads, so the reply has been handled when the call returns 0.
int VQManageCenter::GetCascadeServer() {
  return Request<Cascades>(Cascades::kTableIndex, Cascades::kGetCascadeCode, WaitMode::kWaits,
                           [](Cascades&, int cseq) { return Cascades::BuildGetCascadeServerRequest(cseq); });
}

// The same record type serves the cascade server and the upper server; the code and the builder
// say which link is meant. An empty name or ip is not written, and last never is.
int VQManageCenter::SetCascadeServer(const VQCascadeServer* server) {
  return Request<Cascades>(Cascades::kTableIndex, Cascades::kSetCascadeCode, WaitMode::kWaits,
                           [&](Cascades&, int cseq) { return Cascades::BuildSetCascadeServerRequest(cseq, server); });
}

int VQManageCenter::GetUpperServer() {
  return Request<Cascades>(Cascades::kTableIndex, Cascades::kGetUpperCode, WaitMode::kWaits,
                           [](Cascades&, int cseq) { return Cascades::BuildGetUpperServerRequest(cseq); });
}

// Must keep the upper code together with the upper builder: the record would fit the cascade pair
// just as well, and the compiler would not object.
int VQManageCenter::SetUpperServer(const VQCascadeServer* server) {
  return Request<Cascades>(Cascades::kTableIndex, Cascades::kSetUpperCode, WaitMode::kWaits,
                           [&](Cascades&, int cseq) { return Cascades::BuildSetUpperServerRequest(cseq, server); });
}

// The code comes from the row of kShapes that kBackup selects, not from a constant of its own.
// RecoverServer does the same with kRecover, so row and builder have to be changed together.
int VQManageCenter::BackupServer(const char* file) {
  return Request<Backups>(Backups::kTableIndex, Backups::kShapes[Backups::kBackup].code, WaitMode::kWaits,
                          [&](Backups&, int cseq) { return Backups::BuildBackupRequest(cseq, file); });
}

int VQManageCenter::RecoverServer(const char* file) {
  return Request<Backups>(Backups::kTableIndex, Backups::kShapes[Backups::kRecover].code, WaitMode::kWaits,
                          [&](Backups&, int cseq) { return Backups::BuildRecoverRequest(cseq, file); });
}

// The reply can carry the account's password, so treat its text and the record made from it as
// secret.
int VQManageCenter::GetFtpUser() {
  return Request<Ftp>(Ftp::kTableIndex, Ftp::kGetFtpUserCode, WaitMode::kWaits,
                      [](Ftp&, int cseq) { return Ftp::BuildGetFtpUserRequest(cseq); });
}

// Goes through RequestOn with the manager's address, because there is no table position to look
// up. The mode is kSent, which no other request here uses; do not take it for kPosted.
int VQManageCenter::GetTerminalGroups() {
  // RequestOn takes a step to run on the manager afterwards; there is nothing to do, so it is
  // empty.
  auto then = [](VQTerminalGroupManage&) {};
  return RequestOn(
      &terminalGroups_, VQTerminalGroupManage::kGetGroupsCode, WaitMode::kSent,
      [](VQTerminalGroupManage&, int cseq) { return VQTerminalGroupManage::BuildGetGroupsRequest(cseq); }, then);
}

// Unlike the other builders of this file, this one is called on the manager object itself and not
// as a static function. It waits, so the tree must stay valid until the call returns.
int VQManageCenter::SetTerminalGroups(const VQTerminalGroup* tree) {
  auto then = [](VQTerminalGroupManage&) {};
  return RequestOn(
      &terminalGroups_, VQTerminalGroupManage::kSetGroupsCode, WaitMode::kWaits,
      [&](VQTerminalGroupManage& groups, int cseq) { return groups.BuildSetGroupsRequest(cseq, tree); }, then);
}

// Sends nothing: it parses the text into the group manager that the centre holds and returns that
// parser's result.
int VQManageCenter::ParseTerminalGroups(const char* text) {
  // Needed before the conversion below, since making a std::string from a null pointer is
  // undefined.
  if (!text) return -1;
  return terminalGroups_.ParseGroups(std::string(text));
}
