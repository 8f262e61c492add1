#include "managers/terminal_group_manage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peer/qwl_wire.h"

namespace {

using qwlpeer::XmlBody;

// A tree the test owns; its groups are freed with it.
struct Tree {
  Tree() = default;
  ~Tree() { VQTerminalGroupManage::ClearGroup(&top); }
  VQTerminalGroup* Add(VQTerminalGroup* parent, const char* name, std::vector<uint32_t> ids = {}) {
    auto* g = new VQTerminalGroup;
    g->name = name;
    g->terminalIds = std::move(ids);
    parent->children.push_back(g);
    return g;
  }
  VQTerminalGroup top;
};

size_t Occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

const std::string kTwoGroups = XmlBody(
    R"(<TerminalGroups><group name="A"><group name="A1"><t id="9" /></group><t id="1" /><t id="2" /><t id="3" /></group>)"
    R"(<group name="B" /></TerminalGroups>)");

TEST(TerminalGroupRequests, GetText) {
  EXPECT_EQ(VQTerminalGroupManage::BuildGetGroupsRequest(4), "GET QWL/1.0\r\nCSeq: 4\r\nData: TerminalGroups\r\n\r\n");
}

TEST(TerminalGroups, ADocumentReadsIntoTheRootAndWritesBackTheSame) {
  VQTerminalGroupManage groups;
  ASSERT_EQ(groups.ParseGroups(kTwoGroups), 0);
  const VQTerminalGroup& root = groups.Root();
  EXPECT_EQ(root.id, -1);
  EXPECT_EQ(root.name, VQTerminalGroupManage::kRootName);
  ASSERT_EQ(root.children.size(), 2u);
  const VQTerminalGroup& a = *root.children[0];
  EXPECT_EQ(a.id, 0);
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.terminalIds, (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_EQ(a.children.size(), 1u);
  EXPECT_EQ(a.children[0]->terminalIds, std::vector<uint32_t>{9});
  EXPECT_TRUE(root.children[1]->children.empty());
  EXPECT_EQ(groups.BuildGroupsDocument(), kTwoGroups);
}

TEST(TerminalGroups, RowsWithoutIdAreSkippedNamelessGroupsWriteAnEmptyName) {
  VQTerminalGroupManage groups;
  ASSERT_EQ(groups.ParseGroups(XmlBody(R"(<TerminalGroups name="top"><group><t /><t id="4" /><x id="5" /></group></TerminalGroups>)")),
            0);
  EXPECT_EQ(groups.Root().name, "top");
  ASSERT_EQ(groups.Root().children.size(), 1u);
  EXPECT_EQ(groups.Root().children[0]->terminalIds, std::vector<uint32_t>{4});
  EXPECT_EQ(groups.BuildGroupsDocument(), XmlBody(R"(<TerminalGroups><group name=""><t id="4" /></group></TerminalGroups>)"));
}

TEST(TerminalGroups, ATextWithoutTerminalGroupsEmptiesTheRoot) {
  VQTerminalGroupManage groups;
  ASSERT_EQ(groups.ParseGroups(kTwoGroups), 0);
  EXPECT_EQ(groups.ParseGroups(XmlBody("<Groups />")), -1);
  EXPECT_TRUE(groups.Root().children.empty());
  EXPECT_EQ(groups.BuildGroupsDocument(), XmlBody("<TerminalGroups />"));
}

TEST(TerminalGroups, TheSetRequestSendsTheHostTreeWithoutTheTopsIds) {
  Tree host;
  host.top.name = "mine";
  host.top.terminalIds = {7, 8};
  VQTerminalGroup* a = host.Add(&host.top, "A", {1});
  a->id = 42;  // group ids are never written
  host.Add(a, "A1", {2, 3});
  host.top.children.push_back(nullptr);  // passed over
  VQTerminalGroupManage groups;
  const std::string body = XmlBody(R"(<TerminalGroups><group name="A"><group name="A1"><t id="2" /><t id="3" /></group>)"
                                   R"(<t id="1" /></group></TerminalGroups>)");
  EXPECT_EQ(groups.BuildSetGroupsRequest(5, &host.top),
            "SET QWL/1.0\r\nCSeq: 5\r\nData: TerminalGroups\r\nContextLength: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
  EXPECT_TRUE(groups.Root().terminalIds.empty());
  EXPECT_EQ(groups.Root().name, "mine");
  EXPECT_EQ(groups.WorkingCopyDiffers(), 0);
  EXPECT_EQ(groups.BuildSetGroupsRequest(6, nullptr), "");
}

TEST(TerminalGroups, TreesDifferInNamesShapeAndIdsButNotGroupIds) {
  Tree a, b;
  VQTerminalGroup* a1 = a.Add(&a.top, "x", {1, 2});
  VQTerminalGroup* b1 = b.Add(&b.top, "x", {1, 2});
  a1->id = 3;
  b1->id = 4;
  EXPECT_EQ(VQTerminalGroupManage::TreesDiffer(&a.top, &b.top), 0);
  b1->terminalIds = {1, 3};
  EXPECT_EQ(VQTerminalGroupManage::TreesDiffer(&a.top, &b.top), -1);
  b1->terminalIds = {1, 2};
  b1->name = "y";
  EXPECT_EQ(VQTerminalGroupManage::TreesDiffer(&a.top, &b.top), -1);
  b1->name = "x";
  b.Add(b1, "deeper");
  EXPECT_EQ(VQTerminalGroupManage::TreesDiffer(&a.top, &b.top), -1);
  EXPECT_EQ(VQTerminalGroupManage::TreesDiffer(&a.top, nullptr), -1);
}

TEST(TerminalGroups, CopyAppendsToWhatTheTargetHolds) {
  Tree src, dst;
  src.top.id = 5;
  src.top.name = "s";
  src.top.terminalIds = {1};
  src.Add(&src.top, "c");
  dst.top.terminalIds = {9};
  dst.Add(&dst.top, "old");
  VQTerminalGroupManage::CopyTree(&dst.top, &src.top);
  EXPECT_EQ(dst.top.id, 5);
  EXPECT_EQ(dst.top.name, "s");
  EXPECT_EQ(dst.top.terminalIds, (std::vector<uint32_t>{9, 1}));
  ASSERT_EQ(dst.top.children.size(), 2u);
  EXPECT_EQ(dst.top.children[1]->name, "c");
  EXPECT_NE(dst.top.children[1], src.top.children[0]);  // a copy, not the same group
}

// Nesting deeper than the bound is left out on reading; the stack of the walk is the
// library's own, so a nesting near the document bound cannot overflow the thread's.
TEST(TerminalGroups, ReadingStopsAtTheDepthBound) {
  std::string nested;
  constexpr int kLevels = 200;
  for (int i = 0; i < kLevels; ++i) nested += "<group name=\"g\">";
  for (int i = 0; i < kLevels; ++i) nested += "</group>";
  VQTerminalGroupManage groups;
  ASSERT_EQ(groups.ParseGroups(XmlBody("<TerminalGroups>" + nested + "</TerminalGroups>")), 0);
  int depth = 0;
  for (const VQTerminalGroup* g = &groups.Root(); !g->children.empty(); g = g->children[0]) ++depth;
  EXPECT_EQ(depth, VQTerminalGroupManage::kMaxGroupDepth);
}

// A host tree whose group holds itself (twice over, so every level doubles): sending it
// is refused at the bounds rather than cut, and comparing with it ends.
TEST(TerminalGroups, AHostTreeWithACycleIsNotSent) {
  VQTerminalGroup top;
  auto* loop = new VQTerminalGroup;
  loop->name = "loop";
  loop->terminalIds = {1};
  loop->children = {loop, loop};
  top.children.push_back(loop);
  VQTerminalGroupManage groups;
  ASSERT_EQ(groups.ParseGroups(kTwoGroups), 0);
  EXPECT_EQ(groups.BuildSetGroupsRequest(1, &top), "");
  EXPECT_EQ(groups.Root().children.size(), 2u) << "the root tree as it was";
  EXPECT_EQ(VQTerminalGroupManage::TreesDiffer(&top, &top), -1);  // cannot be walked to its end
  delete loop;
}

// A host tree is sent whole or not at all: at each bound, and one past it.
TEST(TerminalGroups, AHostTreeBeyondABoundIsNotSentRatherThanCut) {
  constexpr int kIds = 65536;
  const struct {
    const char* name;
    int depth;   // a chain of groups this deep below the top
    int groups;  // groups in all, the top included, side by side below it
    int ids;     // terminal ids of the first group
    bool sent;
    size_t groupsSent;
  } cases[] = {
      {"deepest", VQTerminalGroupManage::kMaxGroupDepth, 0, 0, true, VQTerminalGroupManage::kMaxGroupDepth},
      {"one level deeper", VQTerminalGroupManage::kMaxGroupDepth + 1, 0, 0, false, 0},
      {"most groups", 0, VQTerminalGroupManage::kMaxGroups, 0, true, VQTerminalGroupManage::kMaxGroups - 1},
      {"one group more", 0, VQTerminalGroupManage::kMaxGroups + 1, 0, false, 0},
      {"most ids", 1, 0, kIds, true, 1},
      {"one id more", 1, 0, kIds + 1, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Tree host;
    VQTerminalGroup* at = &host.top;
    for (int d = 0; d < k.depth; ++d) at = host.Add(at, "d");
    for (int g = 1; g < k.groups; ++g) host.Add(&host.top, "g");
    host.top.children[0]->terminalIds.assign(static_cast<size_t>(k.ids), 7);
    VQTerminalGroupManage groups;
    const std::string request = groups.BuildSetGroupsRequest(1, &host.top);
    EXPECT_EQ(!request.empty(), k.sent);
    EXPECT_EQ(Occurrences(request, "<group "), k.groupsSent);
    EXPECT_EQ(Occurrences(request, "<t id=\"7\" />"), k.sent ? static_cast<size_t>(k.ids) : 0u);
    if (!k.sent) EXPECT_TRUE(groups.Root().children.empty()) << "nothing changes";
  }
}

TEST(TerminalGroups, CallbacksKeepUnlessNullAndHearTheirCodes) {
  static std::vector<std::string> heard;
  heard.clear();
  VQTerminalGroupManage groups;
  groups.SetCallbacks([](const VQTerminalGroup* root) { heard.push_back("groups " + std::to_string(root->children.size())); },
                      [](bool ok) { heard.push_back(ok ? "set ok" : "set failed"); });
  groups.SetCallbacks(nullptr, nullptr);
  ASSERT_EQ(groups.ParseGroups(kTwoGroups), 0);
  EXPECT_EQ(groups.OnMessage(VQTerminalGroupManage::kGetGroupsCode, true), 0);
  groups.OnMessage(VQTerminalGroupManage::kSetGroupsCode, false);
  groups.OnMessage(65, true);
  EXPECT_EQ(heard, (std::vector<std::string>{"groups 2", "set failed"}));
}

TEST(TerminalGroups, NewGroupAndTheWorkingCopyAreDeepCopies) {
  VQTerminalGroupManage groups;
  ASSERT_EQ(groups.ParseGroups(kTwoGroups), 0);
  EXPECT_EQ(groups.WorkingCopyDiffers(), -1);  // still empty
  groups.ResetWorkingCopy();
  EXPECT_EQ(groups.WorkingCopyDiffers(), 0);
  VQTerminalGroup* copy = groups.NewGroup();
  EXPECT_EQ(VQTerminalGroupManage::TreesDiffer(copy, &groups.Root()), 0);
  EXPECT_NE(copy->children[0], groups.Root().children[0]);
  VQTerminalGroupManage::DeleteTree(copy);
}

}  // namespace
