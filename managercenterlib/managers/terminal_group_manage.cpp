/*
 * Keeps the tree of terminal groups below root_, filled either from a server document by
 * ParseGroups or from the host's tree by BuildSetGroupsRequest, and prints it as XML. MapTree does
 * the walking for reading, writing and copying alike, with an explicit stack and the same bounds
 * on depth and number. A second tree, working_, is a copy for comparison, renewed by
 * ResetWorkingCopy. OnMessage hands the host root_ itself, so a reply must be parsed before its
 * code is passed on, and the groups below root_ last only until the next parse or set request.
 */
#include "managers/terminal_group_manage.h"

#include <cstring>

#include "common/text_int.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/command_request.h"
#include "net/mgr_msg.h"
#include "xml/xml_util.h"

namespace {

// Makes a tree like `src` below `dst`, without recursion and within the bounds: each
// source node reached gets its target, and fill(source, target, depth) gives the target
// its own contents once addChild(target) has made the targets of its children (in order,
// so a target's children stand before what fill appends). children(source) lists a
// node's non-null children in order. Children beyond the bounds are left out.
template <class Source, class Target, class Children, class AddChild, class Fill>
void MapTree(const Source* src, Target* dst, Children children, AddChild addChild, Fill fill) {
  struct Step {
    const Source* src;
    Target* dst;
    int depth;
  };
  std::vector<Step> stack{{src, dst, 0}};
  // The top counts as the first group, so at most kMaxGroups - 1 are added below it.
  int groups = 1;
  while (!stack.empty()) {
    // Copied out, because the push_back below may move the stack's storage.
    const Step step = stack.back();
    stack.pop_back();
    // A node at the greatest depth is still filled; only its children are left out.
    if (step.depth < VQTerminalGroupManage::kMaxGroupDepth) {
      for (const Source* child : children(step.src)) {
        if (groups >= VQTerminalGroupManage::kMaxGroups) break;
        ++groups;
        // The target is made here, in source order, though the stack takes the last child first.
        // For children A and B the targets stand as A, B while B is filled before A.
        stack.push_back({child, addChild(step.dst), step.depth + 1});
      }
    }
    fill(step.src, step.dst, step.depth);
  }
}

// Null members are dropped here, so copies and documents made through MapTree have no place for
// them.
std::vector<const VQTerminalGroup*> ChildGroups(const VQTerminalGroup* node) {
  std::vector<const VQTerminalGroup*> children;
  for (const VQTerminalGroup* child : node->children)
    if (child) children.push_back(child);
  return children;
}

std::vector<const TiXmlElement*> GroupElements(const TiXmlElement* element) {
  std::vector<const TiXmlElement*> children;
  for (const TiXmlElement* e = element->FirstChildElement("group"); e; e = e->NextSiblingElement("group"))
    children.push_back(e);
  return children;
}

// Whether the writer reaches every group of `tree` and each group below the top can be
// written with all its terminal ids: a tree beyond the walk's bounds (a cycle included)
// or a group of more than xml::kMaxWrittenIds ids would go out cut.
bool WritesWhole(const VQTerminalGroup* tree) {
  // A cycle needs no special check: walking round it soon exceeds the depth or the number of
  // groups, which ends the loop with false.
  struct Step {
    const VQTerminalGroup* node;
    int depth;
  };
  std::vector<Step> stack{{tree, 0}};
  int groups = 1;
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const std::vector<uint32_t>& ids = step.node->terminalIds;
    // The top is exempt because its ids are never written.
    if (step.depth > 0 && !xml::FitsWrittenList(ids.data(), static_cast<long long>(ids.size()))) return false;
    for (const VQTerminalGroup* child : ChildGroups(step.node)) {
      // Agrees with the limit in MapTree: a tree of exactly kMaxGroups groups passes, one more is
      // refused.
      if (step.depth >= VQTerminalGroupManage::kMaxGroupDepth || ++groups > VQTerminalGroupManage::kMaxGroups)
        return false;
      stack.push_back({child, step.depth + 1});
    }
  }
  return true;
}

// The parent owns the new group through a raw pointer; ClearGroup frees it.
VQTerminalGroup* AppendGroup(VQTerminalGroup* parent) {
  parent->children.push_back(new VQTerminalGroup);
  return parent->children.back();
}

TiXmlElement* AppendGroupElement(TiXmlElement* parent) {
  return parent->LinkEndChild(new TiXmlElement("group"))->ToElement();
}

void ReadGroup(const TiXmlElement* element, VQTerminalGroup* node, int /*depth*/) {
  // A missing name keeps the one the node has, which is how the top keeps the kRootName set before
  // the walk.
  if (const char* name = element->Attribute("name")) node->name = name;
  for (const TiXmlElement* t = element->FirstChildElement("t"); t; t = t->NextSiblingElement("t")) {
    if (const char* id = t->Attribute("id")) node->terminalIds.push_back(static_cast<uint32_t>(TextToInt(id)));
  }
}

}  // namespace

VQTerminalGroupManage::VQTerminalGroupManage() : root_(std::make_unique<VQTerminalGroup>()) {}

// ClearGroup frees only what lies below a node; the two top nodes go with the unique_ptr and the
// member.
VQTerminalGroupManage::~VQTerminalGroupManage() {
  ClearGroup(root_.get());
  ClearGroup(&working_);
}

std::string VQTerminalGroupManage::BuildGetGroupsRequest(int cseq) { return VQTermBaseManage::BuildGet(cseq, kData); }

std::string VQTerminalGroupManage::BuildSetGroupsRequest(int cseq, const VQTerminalGroup* tree) {
  // Checked before anything is cleared, so a refused tree leaves root_ and the working copy as
  // they were.
  if (!tree || !WritesWhole(tree)) return {};
  // root_ is emptied before the copy is made, so `tree` must not be root_ or a part of it. From
  // here on root_ holds the host's tree, before the server has answered.
  ClearGroup(root_.get());
  CopyTree(root_.get(), tree);
  root_->terminalIds.clear();
  ResetWorkingCopy();
  return VQCommandRequest().BuildSetBody(cseq, kData, BuildGroupsDocument().c_str());
}

std::string VQTerminalGroupManage::BuildGroupsDocument() const {
  TiXmlDocument doc;
  xml::StartDocument(doc);
  auto* groups = doc.LinkEndChild(new TiXmlElement(kData))->ToElement();
  MapTree(root_.get(), groups, ChildGroups, AppendGroupElement,
          [](const VQTerminalGroup* node, TiXmlElement* element, int depth) {
            if (depth == 0) return;  // the root's own name and ids are not written
            // A group whose id is -1 is written without a name.
            if (node->id != -1) element->SetAttribute("name", node->name.c_str());
            for (uint32_t id : node->terminalIds) {
              auto* t = new TiXmlElement("t");
              // Written as text because the ids are unsigned: as an int, one above 2147483647
              // would come out negative.
              t->SetAttribute("id", std::to_string(id).c_str());
              element->LinkEndChild(t);
            }
          });
  return xml::Print(doc);
}

int VQTerminalGroupManage::ParseGroups(const std::string& text) {
  TiXmlDocument doc;
  xml::Parse(doc, text);
  return ParseGroups(doc);
}

int VQTerminalGroupManage::ParseGroups(const TiXmlDocument& doc) {
  // The old groups go even when the document turns out to have no kData element: -1 then leaves
  // root_ without groups. The working copy is not touched.
  ClearGroup(root_.get());
  const TiXmlNode* node = xml::TopLevel(doc, kData);
  const TiXmlElement* groups = node ? node->ToElement() : nullptr;
  if (!groups) return -1;
  root_->id = -1;
  root_->name = kRootName;
  MapTree(groups, root_.get(), GroupElements, AppendGroup, ReadGroup);
  return 0;
}

void VQTerminalGroupManage::SetCallbacks(VQTerminalGroupsCallback groups, VQTerminalGroupsResultCallback result) {
  if (groups) groups_ = groups;
  if (result) result_ = result;
}

int VQTerminalGroupManage::OnMessage(int code, bool ok) {
  if (code == kGetGroupsCode) {
    // Loaded once into a local, so the pointer tested is the one called even if SetCallbacks
    // replaces it meanwhile. The list is handed over whatever `ok` says.
    if (VQTerminalGroupsCallback groups = groups_.load()) groups(root_.get());
  } else if (code == kSetGroupsCode) {
    if (VQTerminalGroupsResultCallback result = result_.load()) result(ok);
    VQMgrMsg::GetInstance()->SetReply(ok, true);
  }
  return 0;
}

void VQTerminalGroupManage::ResetWorkingCopy() {
  // CopyTree adds children and ids to what its target holds, so the old copy must be emptied
  // first.
  ClearGroup(&working_);
  CopyTree(&working_, root_.get());
}

int VQTerminalGroupManage::WorkingCopyDiffers() const { return TreesDiffer(&working_, root_.get()); }

// The caller owns the whole copy; DeleteTree frees it with all its groups.
VQTerminalGroup* VQTerminalGroupManage::NewGroup() const {
  auto* copy = new VQTerminalGroup;
  CopyTree(copy, root_.get());
  return copy;
}

void VQTerminalGroupManage::CopyTree(VQTerminalGroup* dst, const VQTerminalGroup* src) {
  if (!dst || !src) return;
  MapTree(src, dst, ChildGroups, AppendGroup, [](const VQTerminalGroup* from, VQTerminalGroup* to, int) {
    to->id = from->id;
    to->name = from->name;
    to->terminalIds.insert(to->terminalIds.end(), from->terminalIds.begin(), from->terminalIds.end());
  });
}

void VQTerminalGroupManage::DeleteTree(VQTerminalGroup* node) {
  if (!node) return;
  ClearGroup(node);
  delete node;
}

// Frees every group below `node`, which itself stays, with its id and name. Each group's children
// are noted before it is deleted: for a node over A over B the list goes from A to B to empty. A
// group reachable by two paths would be deleted twice, so this needs a true tree.
void VQTerminalGroupManage::ClearGroup(VQTerminalGroup* node) {
  if (!node) return;
  std::vector<VQTerminalGroup*> below(node->children.begin(), node->children.end());
  node->children.clear();
  node->terminalIds.clear();
  while (!below.empty()) {
    VQTerminalGroup* group = below.back();
    below.pop_back();
    if (!group) continue;
    below.insert(below.end(), group->children.begin(), group->children.end());
    delete group;
  }
}

// Gives 0 for alike and -1 otherwise, also when either top is null or the trees exceed the bounds.
// The order of ids and children counts, so {1, 2} differs from {2, 1}; a group's id is not
// compared.
int VQTerminalGroupManage::TreesDiffer(const VQTerminalGroup* a, const VQTerminalGroup* b) {
  struct Pair {
    const VQTerminalGroup* a;
    const VQTerminalGroup* b;
    int depth;
  };
  std::vector<Pair> stack{{a, b, 0}};
  int compared = 0;
  while (!stack.empty()) {
    const Pair p = stack.back();
    stack.pop_back();
    if (!p.a || !p.b || ++compared > kMaxGroups || p.depth > kMaxGroupDepth) return -1;
    if (p.a->name != p.b->name || p.a->children.size() != p.b->children.size() ||
        p.a->terminalIds != p.b->terminalIds) {
      return -1;
    }
    for (size_t i = 0; i < p.a->children.size(); ++i) {
      // A pair with a null member is passed over.
      if (p.a->children[i] && p.b->children[i]) stack.push_back({p.a->children[i], p.b->children[i], p.depth + 1});
    }
  }
  return 0;
}
