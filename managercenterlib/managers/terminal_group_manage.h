// The terminal group manager: the server's terminal groups, a tree of named groups that
// hold terminal ids and nested groups. The centre holds one by value, outside its table.
//
// Every walk of a tree (reading, copying, comparing, writing, freeing) is a loop over a
// stack of its own, never a recursion, and goes at most kMaxGroupDepth groups deep and
// kMaxGroups groups in all: deeper or further groups are left out (a comparison that
// meets them calls the trees different), except that a host's tree beyond the bounds is
// not sent at all. So a document of any nesting, or a host's tree
// that holds a cycle, can neither overflow the stack nor hold a walk for ever.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

// One group of a tree. A node owns its child groups (DeleteTree frees them; a node alone
// does not).
class VQTerminalGroup {
 public:
  virtual ~VQTerminalGroup() = default;

  int32_t id = 0;  // -1 for the top of a tree read from XML; never written
  std::string name;
  std::vector<uint32_t> terminalIds;
  std::vector<VQTerminalGroup*> children;  // null entries are passed over
};

using VQTerminalGroupsCallback = void (*)(const VQTerminalGroup* root);
using VQTerminalGroupsResultCallback = void (*)(bool ok);

// No lock guards its trees: one thread at a time uses a manager.
class VQTerminalGroupManage {
 public:
  static constexpr int kGetGroupsCode = 63;
  static constexpr int kSetGroupsCode = 64;
  static constexpr char kData[] = "TerminalGroups";
  // The name of the top of a tree read from XML: "client terminals" in the server's code
  // page (GBK).
  static constexpr char kRootName[] = "\xBF\xCD\xBB\xA7\xB6\xCB\xD6\xD5\xB6\xCB";
  // The top of a tree is at depth 0.
  static constexpr int kMaxGroupDepth = 64;
  static constexpr int kMaxGroups = 65536;

  VQTerminalGroupManage();
  virtual ~VQTerminalGroupManage();
  VQTerminalGroupManage(const VQTerminalGroupManage&) = delete;
  VQTerminalGroupManage& operator=(const VQTerminalGroupManage&) = delete;

  // "GET QWL/1.0", CSeq, Data "TerminalGroups".
  static std::string BuildGetGroupsRequest(int cseq);
  // The root tree becomes a copy of `tree` without the top's own terminal ids, the
  // working copy a copy of that; then "SET QWL/1.0", CSeq, Data, ContextLength and the
  // root tree's document. Empty, and nothing changes, for a null tree and for one that
  // cannot be written whole: deeper or larger than the bounds (a cycle), or with a group
  // of more than xml::kMaxWrittenIds terminal ids.
  std::string BuildSetGroupsRequest(int cseq, const VQTerminalGroup* tree);
  // The declaration and one "TerminalGroups" element holding a "group" per child of the
  // root tree: its "name" (none for a group of id -1), its child groups, then a
  // <t id="..." /> per terminal id. The root's own name, id and ids are not written.
  std::string BuildGroupsDocument() const;

  // Reads a "TerminalGroups" document into the root tree: its top gets id -1 and
  // kRootName (a "name" on "TerminalGroups" replaces it), each "group" a node of id 0,
  // each "t" with an "id" a terminal id. -1, with the root tree emptied, for a text
  // without a top-level "TerminalGroups"; else 0.
  int ParseGroups(const std::string& text);
  int ParseGroups(const TiXmlDocument& doc);

  // Each non-null argument replaces the stored one.
  void SetCallbacks(VQTerminalGroupsCallback groups, VQTerminalGroupsResultCallback result);
  // A reply to 63 (read by ParseGroups first) goes to the groups callback, to 64 to the
  // result callback with its outcome. 0.
  int OnMessage(int code, bool ok);

  const VQTerminalGroup& Root() const { return *root_; }
  const VQTerminalGroup& WorkingCopy() const { return working_; }
  // The working copy becomes a copy of the root tree.
  void ResetWorkingCopy();
  // TreesDiffer of the working copy and the root tree.
  int WorkingCopyDiffers() const;
  // A new copy of the root tree, which the caller frees with DeleteTree.
  VQTerminalGroup* NewGroup() const;

  // Nothing when either is null. dst takes src's id and name, and copies of src's
  // non-null child groups and its terminal ids are appended to dst's own.
  static void CopyTree(VQTerminalGroup* dst, const VQTerminalGroup* src);
  // Frees the node and every group below it; nothing for null. Only for trees the
  // library made (a copy or a parse), which hold no cycle.
  static void DeleteTree(VQTerminalGroup* node);
  // Frees every group below the node and empties its lists; the node stays.
  static void ClearGroup(VQTerminalGroup* node);
  // -1 when either is null or they differ in a name, a number of child groups, a child
  // pair whose members are both non-null, a number of terminal ids or an id; else 0.
  // Group ids are not compared.
  static int TreesDiffer(const VQTerminalGroup* a, const VQTerminalGroup* b);

 private:
  std::unique_ptr<VQTerminalGroup> root_;
  VQTerminalGroup working_;
  std::atomic<VQTerminalGroupsCallback> groups_{nullptr};  // set by host threads
  std::atomic<VQTerminalGroupsResultCallback> result_{nullptr};
};
