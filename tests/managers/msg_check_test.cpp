/*
 * Pins how a message's XML is classified: CheckMsgType looks at the top-level elements after the
 * declaration and answers with an index into kRootNames, or with kVQMsgNone. VQParsedBody
 * classifies a body in the same way and hands over the result with the parsed document and the
 * caller's own texts. The tests share no state.
 */
#include "managers/msg_check.h"

#include <gtest/gtest.h>

#include <string>

#include "peer/qwl_wire.h"
#include "xml/xml_util.h"

namespace {

using qwlpeer::XmlBody;

TEST(MsgCheck, EveryRootNameGivesItsIndex) {
  // kVQMsgNone is both the answer for no match and the end of the name table, so a new root name
  // needs an index below it.
  for (int i = 0; i < kVQMsgNone; ++i) {
    const std::string name = VQMsgCheck::kRootNames[i];
    EXPECT_EQ(VQMsgCheck::CheckMsgType(XmlBody("<" + name + " />")), i) << name;
  }
  // The loop compares the table only with itself; these two lines tie names to their enumerators.
  EXPECT_STREQ(VQMsgCheck::kRootNames[kVQMsgTerminalList], "TerminalList");
  EXPECT_STREQ(VQMsgCheck::kRootNames[kVQMsgMapsItem], "MapsItem");
}

TEST(MsgCheck, Cases) {
  // Valid XML, but without the standalone part: the declaration has to match as text.
  const std::string otherDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  const struct {
    std::string message;
    VQMsgCheckType expected;
  } cases[] = {
      {"<TerminalList />", kVQMsgNone},  // no declaration
      {otherDeclaration + "<TerminalList />", kVQMsgNone},
      {XmlBody(""), kVQMsgNone},
      {XmlBody("<Unknown />"), kVQMsgNone},
      {XmlBody("<TerminalList><Terminal id=\"1\" /></TerminalList>"), kVQMsgTerminalList},
      {XmlBody("<Region />"), kVQMsgRegion},
      // The lowest index wins, whatever the order of the top-level elements.
      {XmlBody("<Broadcast /><BroadcastList />"), kVQMsgBroadcastList},
      {XmlBody("<User /><UserList />"), kVQMsgUserList},
      // Only top-level elements count.
      {XmlBody("<Other><TerminalList /></Other>"), kVQMsgNone},
      // The message may hold headers before its body.
      {"SET QWL/1.0\r\nCSeq: 1\r\n\r\n" + XmlBody("<CapList />"), kVQMsgCapList},
      // What was read before an error counts.
      {XmlBody("<MicList><Mic id=\"1\" /><Mic id=\"2"), kVQMsgMicList},
  };
  for (const auto& c : cases) EXPECT_EQ(VQMsgCheck::CheckMsgType(c.message), c.expected) << c.message;
}

TEST(MsgCheck, DeeplyNestedBodyIsNoXml) {
  std::string body = "<TerminalList>";
  for (int i = 0; i < 5000; ++i) body += "<a>";
  // Unlike the broken MicList above, a body nested 5000 deep gives no root at all, although its
  // first element has a known name.
  EXPECT_EQ(VQMsgCheck::CheckMsgType(XmlBody(body)), kVQMsgNone);
}

TEST(ParsedBody, HandsOverTheDocumentItClassifiedAndTheTextsItWasGiven) {
  const std::string body = XmlBody(R"(<Region id="4" />)");
  const std::string data = "BroadcastRegions";
  // The parsed body refers to both strings and copies neither, so they must outlive it.
  const VQParsedBody parsed(body, data);
  const VQReceived& received = parsed;
  EXPECT_EQ(received.root, kVQMsgRegion);
  const TiXmlNode* region = xml::TopLevel(received.doc, "Region");
  ASSERT_NE(region, nullptr);
  EXPECT_STREQ(xml::AttributeText(region->ToElement(), "id"), "4");
  EXPECT_EQ(&received.body, &body);
  EXPECT_EQ(&received.data, &data);

  const std::string noXml = "<Region />";  // no declaration
  const VQParsedBody none(noXml);
  EXPECT_EQ(none.Get().root, kVQMsgNone);
  EXPECT_EQ(none.Get().doc.FirstChild(), nullptr);
  EXPECT_EQ(none.Get().data, "");
}

TEST(MsgCheck, XmlPartStartsAtTheDeclaration) {
  EXPECT_EQ(VQMsgCheck::GetXmlPart("head\r\n\r\n" + XmlBody("<A />")), XmlBody("<A />"));
  EXPECT_EQ(VQMsgCheck::GetXmlPart("<A />"), "");
}

}  // namespace
