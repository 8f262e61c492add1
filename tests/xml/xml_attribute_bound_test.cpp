// The bound on the attributes of one element. TinyXML checks each new attribute against
// all earlier ones of its element, so a body of a few MiB holding one element with a
// hundred thousand attributes would hold the run thread for hours; beyond the bound a
// body is treated as holding no XML, like one nested too deeply.
#include "xml/xml_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managers/msg_check.h"
#include "managers/terminal_manage.h"
#include "net/command_request.h"

namespace {

std::vector<int> g_listed;  // ids of the terminals of the last list callback

void VQ_CALLBACK KeepIds(const VQTerminal* terminals, int count) {
  g_listed.clear();
  for (int i = 0; i < count; ++i) g_listed.push_back(terminals[i].head.id);
}

// The ids of the terminals that the list reply `body` hands to the host.
std::vector<int> Listed(const std::string& body) {
  VQTerminalManage manager;
  manager.SetCallbacks(&KeepIds, nullptr, nullptr);
  g_listed = {-1};
  manager.OnResponse(VQTerminalManage::kListCode, VQParsedBody(body));
  return g_listed;
}

const std::string kDecl = VQCommandRequest::kXmlDeclaration;

// A terminal of id `id` with `attributes` attributes in all, the id among them.
std::string Terminal(int id, int attributes, const std::string& value = "v") {
  std::string text = "<Terminal id=\"" + std::to_string(id) + "\"";
  for (int i = 1; i < attributes; ++i) text += " x" + std::to_string(i) + "=\"" + value + "\"";
  return text + " />";
}

std::string List(const std::string& rows) { return kDecl + "<TerminalList>" + rows + "</TerminalList>"; }

TEST(XmlAttributeBound, AnElementBeyondTheBoundIsNoXml) {
  using Ids = std::vector<int>;
  struct Case {
    const char* what;
    std::string body;
    Ids listed;
  } cases[] = {
      {"at the bound", List(Terminal(7, xml::kMaxAttributes)), {7}},
      {"one beyond", List(Terminal(7, xml::kMaxAttributes + 1)), {}},
      {"far beyond", List(Terminal(7, 20000)), {}},
      {"one beyond among good rows", List(Terminal(1, 3) + Terminal(2, xml::kMaxAttributes + 1)), {}},
      {"the bound is per element", List(Terminal(1, xml::kMaxAttributes) + Terminal(2, xml::kMaxAttributes)), {1, 2}},
      {"\"=\" in quoted values counts not", List(Terminal(7, xml::kMaxAttributes, std::string(200, '='))), {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiXmlDocument doc;
    EXPECT_EQ(xml::Parse(doc, c.body), !c.listed.empty());
    EXPECT_EQ(Listed(c.body), c.listed);
  }
}

}  // namespace
