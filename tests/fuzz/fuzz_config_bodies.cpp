// XML bodies through the readers of the configuration managers: the replies of every code
// they own and their pushes under each Data name they take, with host callbacks that read
// every byte they are handed; and the terminal group tree, read, written and read again.
//
// Input: one byte that picks the Data name of the push, then the body after its XML
// declaration. Checked besides the sanitizers: lists hold no more than the row cap, a
// device's free size stays within a size of 0 or more, the group tree stays within its
// depth and size bounds, and a tree written out reads back with the same shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_managers.h"
#include "managers/backup_mng.h"
#include "managers/cascade_info_manage.h"
#include "managers/ftp_info_mgr.h"
#include "managers/level_manage.h"
#include "managers/log_manage.h"
#include "managers/media_manage.h"
#include "managers/msg_check.h"
#include "managers/server_config_manage.h"
#include "managers/terminal_group_manage.h"
#include "net/command_request.h"
#include "net/mgr_msg.h"

namespace {

using fuzz::Require;
using fuzz::RequireText;
using fuzz::Touch;

constexpr const char* kDataNames[] = {"Network", "DateTime", "MediaDir", "MachineName", "CascadeServer",
                                      "UpperServer", "StorageInfo", ""};

template <class Record>
void VQ_CALLBACK Rows(const Record* records, int count) {
  Require(count >= 0 && count <= xml::kMaxRows && (count == 0 || records != nullptr));
  if (records) Touch(records, sizeof *records * static_cast<size_t>(count));
}
void VQ_CALLBACK Level(const VQLevel* r) { RequireText(r->name); }
void VQ_CALLBACK Network(const VQNetworkSettings* r) {
  RequireText(r->ip);
  RequireText(r->mask);
  RequireText(r->gateway);
  RequireText(r->adaptername);
  RequireText(r->description);
}
void VQ_CALLBACK Time(int64_t t) { fuzz::g_sink = fuzz::g_sink + static_cast<unsigned>(t); }
void VQ_CALLBACK Text(const char* text) { Touch(text, std::char_traits<char>::length(text) + 1); }
void VQ_CALLBACK Files(const VQFileInfo* records, int count) {
  Rows(records, count);
  for (int i = 0; i < count; ++i) {
    Require(records[i].number == i + 1 && (records[i].directory == 0 || records[i].directory == 1));
    RequireText(records[i].name);
    RequireText(records[i].path);
  }
}
void VQ_CALLBACK Storage(const VQStorageInfo* records, int count) {
  Rows(records, count);
  for (int i = 0; i < count; ++i) {
    // The free size is the size less the used one, never above the size for a size of 0
    // or more; below 0 the size gives no bound.
    Require(records[i].size < 0 || (records[i].free_size >= 0 && records[i].free_size <= records[i].size));
    RequireText(records[i].device);
    RequireText(records[i].mount_point);
  }
}
void VQ_CALLBACK LogLines(const VQServiceLogDataField* records, int count) { Rows(records, count); }
void VQ_CALLBACK Cascade(const VQCascadeServer* r) {
  RequireText(r->name);
  RequireText(r->ip);
}
void VQ_CALLBACK Ftp(const VQFtpUser* r) {
  RequireText(r->user);
  RequireText(r->passwd);
  RequireText(r->ip);
}

struct Receivers {
  Receivers() : centre(new VQManageCenter) {
    const VQManagerTable& table = centre->Managers();
    table.Get<VQLevelManage>(VQLevelManage::kTableIndex)->SetCallbacks(&Rows<VQLevel>, &fuzz::Deleted, &Level);
    table.Get<VQLogManage>(VQLogManage::kTableIndex)->SetCallback(&LogLines);
    table.Get<VQCascadeInfoManage>(VQCascadeInfoManage::kTableIndex)->SetCallbacks(&Cascade, &Cascade);
    table.Get<VQFtpInfoMgr>(VQFtpInfoMgr::kTableIndex)->SetCallback(&Ftp);
    auto* config = table.Get<VQServerConfigManage>(VQServerConfigManage::kTableIndex);
    config->SetCallbacks(&Network, &Time);
    config->SetDirectoryCallbacks(&Text, &Text, &Files);
    config->SetStorageCallback(&Storage);
    config->SetMachineNameCallback(&Text);
    for (int index : {VQLevelManage::kTableIndex, VQLogManage::kTableIndex, VQMediaManage::kTableIndex,
                      VQCascadeInfoManage::kTableIndex, VQServerConfigManage::kTableIndex, VQBackupMng::kTableIndex,
                      VQFtpInfoMgr::kTableIndex}) {
      for (int code : table.At(index)->OwnedCodes()) owned.emplace_back(table.At(index), code);
    }
  }
  VQManageCenter* centre;  // kept for the life of the process
  std::vector<std::pair<VQBaseMgr*, int>> owned;
};

// The number of groups of a tree, checking its depth on the way.
int CountGroups(const VQTerminalGroup& root) {
  std::vector<std::pair<const VQTerminalGroup*, int>> stack{{&root, 0}};
  int groups = 0;
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    Require(depth <= VQTerminalGroupManage::kMaxGroupDepth && ++groups <= VQTerminalGroupManage::kMaxGroups);
    for (const VQTerminalGroup* child : node->children) stack.emplace_back(child, depth + 1);
  }
  return groups;
}

// The same groups below the roots (whose own ids are not written), each with the same
// number of ids, in the same places.
bool SameShape(const VQTerminalGroup& a, const VQTerminalGroup& b) {
  if (a.children.size() != b.children.size()) return false;
  std::vector<std::pair<const VQTerminalGroup*, const VQTerminalGroup*>> stack;
  for (size_t i = 0; i < a.children.size(); ++i) stack.emplace_back(a.children[i], b.children[i]);
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    if (x->children.size() != y->children.size() || x->terminalIds.size() != y->terminalIds.size()) return false;
    for (size_t i = 0; i < x->children.size(); ++i) stack.emplace_back(x->children[i], y->children[i]);
  }
  return true;
}

void CheckGroupTree(const std::string& body) {
  VQTerminalGroupManage groups;
  if (groups.ParseGroups(body) != 0) return;
  CountGroups(groups.Root());
  VQTerminalGroupManage again;
  Require(again.ParseGroups(groups.BuildGroupsDocument()) == 0);
  Require(SameShape(groups.Root(), again.Root()));
  groups.ResetWorkingCopy();
  Require(groups.WorkingCopyDiffers() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Receivers receivers;
  if (size == 0) return 0;
  const char* dataName = kDataNames[data[0] % std::size(kDataNames)];
  const std::string body =
      VQCommandRequest::kXmlDeclaration + std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

  VQParsedBody reply(body);  // not const: the FTP manager wipes what it read
  for (const auto& [owner, code] : receivers.owned) {
    VQMgrMsg::DispatchScope scope;
    owner->OnResponse(code, reply);
  }
  receivers.centre->DispatchPush(dataName, body);
  CheckGroupTree(body);
  return 0;
}
