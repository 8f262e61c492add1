#include "xml/xml_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";

// Prints a document made of the declaration and one element.
std::string PrintWith(TiXmlElement* element) {
  TiXmlDocument doc;
  xml::StartDocument(doc);
  doc.LinkEndChild(element);
  return xml::Print(doc);
}

TEST(XmlPrint, DeclarationPrintsBackExactly) {
  TiXmlDocument doc;
  xml::StartDocument(doc);
  EXPECT_EQ(xml::Print(doc), kDecl);
}

TEST(XmlPrint, CompactFormWithEmptyElementsClosedByBlankSlash) {
  auto* user = new TiXmlElement("User");
  user->SetAttribute("id", -1);
  user->SetAttribute("name", "");
  auto* list = new TiXmlElement("TermList");
  auto* t = new TiXmlElement("t");
  t->SetAttribute("i", 7);
  list->LinkEndChild(t);
  user->LinkEndChild(list);
  user->LinkEndChild(new TiXmlElement("Mics"));
  EXPECT_EQ(PrintWith(user),
            kDecl + R"(<User id="-1" name=""><TermList><t i="7" /></TermList><Mics /></User>)");
}

TEST(XmlPrint, AttributeEscaping) {
  const struct {
    const char* value;
    const char* printed;  // the attribute as it stands in the output
  } cases[] = {
      {"a&b", R"(v="a&amp;b")"},
      {"<x>", R"(v="&lt;x&gt;")"},
      {"it's", R"(v="it&apos;s")"},
      // A value with a double quote is written in single quotes.
      {"say \"hi\"", R"(v='say &quot;hi&quot;')"},
      {"\t\n\r\x01\x1f", R"(v="&#x09;&#x0A;&#x0D;&#x01;&#x1F;")"},
      {"\x7f", "v=\"\x7f\""},
      // GBK bytes, also those from 0xE0 up and the trail byte "@", pass unchanged.
      {"\xD6\xD0\xCE\xC4\xE4\x40", "v=\"\xD6\xD0\xCE\xC4\xE4\x40\""},
      // A character reference in the text is escaped like any other "&".
      {"&#x41;", R"(v="&amp;#x41;")"},
      {"%d %s", R"(v="%d %s")"},
  };
  for (const auto& c : cases) {
    auto* e = new TiXmlElement("A");
    e->SetAttribute("v", c.value);
    EXPECT_EQ(PrintWith(e), kDecl + "<A " + c.printed + " />") << c.value;
  }
}

TEST(XmlPrint, EscapedTextReadsBackByteForByte) {
  const std::string value = "a&b<c>\"d'\t\n\r\x01 \xD6\xD0\xE4\x40 %s";
  auto* e = new TiXmlElement("A");
  e->SetAttribute("v", value.c_str());
  TiXmlDocument doc;
  ASSERT_TRUE(xml::Parse(doc, PrintWith(e)));
  const auto* a = xml::TopLevel(doc, "A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(xml::AttributeText(a->ToElement(), "v"), value);
}

TEST(XmlParse, LegacyModeKeepsGbkBytes) {
  TiXmlDocument doc;
  // In UTF-8 mode the lead byte 0xE4 would swallow the closing quote.
  ASSERT_TRUE(xml::Parse(doc, kDecl + "<User name=\"\xE4\x40\xD6\xD0\" lv=\"3\" />"));
  const TiXmlElement* user = xml::TopLevel(doc, "User")->ToElement();
  ASSERT_NE(user, nullptr);
  EXPECT_STREQ(xml::AttributeText(user, "name"), "\xE4\x40\xD6\xD0");
  EXPECT_STREQ(xml::AttributeText(user, "lv"), "3");
}

TEST(XmlParse, WhatWasReadBeforeAnErrorCounts) {
  TiXmlDocument doc;
  ASSERT_TRUE(xml::Parse(doc, kDecl + R"(<UserList><User id="1" /><User id="2" /><User id=)"));
  const TiXmlNode* list = xml::TopLevel(doc, "UserList");
  ASSERT_NE(list, nullptr);
  const TiXmlElement* first = xml::FirstChildElement(list);
  int id = 0;
  EXPECT_TRUE(xml::ReadInt(first, "id", id));
  EXPECT_EQ(id, 1);
}

TEST(XmlParse, ParseReplacesEarlierContent) {
  TiXmlDocument doc;
  xml::Parse(doc, "<A />");
  xml::Parse(doc, "<B />");
  EXPECT_EQ(xml::TopLevel(doc, "A"), nullptr);
  EXPECT_NE(xml::TopLevel(doc, "B"), nullptr);
}

TEST(XmlWalk, TopLevelChildrenAndSiblings) {
  TiXmlDocument doc;
  xml::Parse(doc, kDecl + R"(<!-- c --><Broadcast /><BroadcastList>text<a i="1"/><!-- x --><b i="2"/>)"
                          R"(<c i="3"></c></BroadcastList>)");
  EXPECT_NE(xml::TopLevel(doc, "Broadcast"), nullptr);
  EXPECT_EQ(xml::TopLevel(doc, "Missing"), nullptr);
  const TiXmlNode* list = xml::TopLevel(doc, "BroadcastList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(xml::CountChildElements(list), 3);
  std::string order;
  for (const TiXmlElement* e = xml::FirstChildElement(list); e; e = xml::NextSiblingElement(e))
    order += e->Value();
  EXPECT_EQ(order, "abc");
  EXPECT_NE(xml::FirstChild(list, "b"), nullptr);
  EXPECT_EQ(xml::FirstChild(list, "z"), nullptr);

  // Every walk accepts null.
  EXPECT_EQ(xml::FirstChild(nullptr, "a"), nullptr);
  EXPECT_EQ(xml::FirstChildElement(nullptr), nullptr);
  EXPECT_EQ(xml::NextSiblingElement(nullptr), nullptr);
  EXPECT_EQ(xml::CountChildElements(nullptr), 0);
  EXPECT_EQ(xml::AttributeText(nullptr, "a"), nullptr);
}

TEST(XmlRead, AttributesIntoFields) {
  TiXmlDocument doc;
  const std::string long200(200, 'n');
  xml::Parse(doc, kDecl + "<R id=\" -42x\" bad=\"abc\" big=\"99999999999\" name=\"" + long200 +
                      "\" fmt=\"%d%s\" />");
  const TiXmlElement* r = xml::TopLevel(doc, "R")->ToElement();

  int id = 5, bad = 5, big = 5, missing = 5;
  EXPECT_TRUE(xml::ReadInt(r, "id", id));
  EXPECT_TRUE(xml::ReadInt(r, "bad", bad));
  EXPECT_TRUE(xml::ReadInt(r, "big", big));
  EXPECT_FALSE(xml::ReadInt(r, "none", missing));
  EXPECT_EQ(id, -42);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(big, 2147483647);
  EXPECT_EQ(missing, 5);

  char name[131];
  std::fill(std::begin(name), std::end(name), '#');
  EXPECT_TRUE(xml::ReadText(r, "name", name, 128));
  EXPECT_EQ(std::string(name), long200.substr(0, 128));

  char fmt[20] = "keep";
  char small[4];
  EXPECT_FALSE(xml::ReadText(r, "none", fmt));
  EXPECT_STREQ(fmt, "keep");
  EXPECT_TRUE(xml::ReadText(r, "fmt", fmt));
  EXPECT_STREQ(fmt, "%d%s");
  EXPECT_TRUE(xml::ReadText(r, "fmt", small));
  EXPECT_STREQ(small, "%d%");
}

// Names of every length class of the comparison (one byte, two, four, eight words and
// beyond), each beside names that differ from it in one byte only or are one byte
// shorter: only the whole name finds the attribute.
TEST(XmlRead, AnAttributeIsFoundByItsWholeNameOnly) {
  for (size_t n = 1; n <= 20; ++n) {
    std::string name;
    for (size_t i = 0; i < n; ++i) name += static_cast<char>('a' + i);
    TiXmlDocument doc;
    xml::Parse(doc, kDecl + "<R " + name + "=\"" + std::to_string(n) + "\" />");
    const TiXmlElement* r = xml::TopLevel(doc, "R")->ToElement();
    EXPECT_STREQ(xml::AttributeText(r, name.c_str()), std::to_string(n).c_str()) << name;
    EXPECT_EQ(xml::AttributeText(r, name.substr(0, n - 1).c_str()), nullptr) << name;
    EXPECT_EQ(xml::AttributeText(r, (name + "z").c_str()), nullptr) << name;
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      std::string other = name;
      other[at] = 'Z';
      EXPECT_EQ(xml::AttributeText(r, other.c_str()), nullptr) << other;
    }
  }
}

TEST(XmlRead, CopyBoundedAlwaysTerminates) {
  char field[6];
  xml::CopyBounded(field, "abcdefgh");
  EXPECT_STREQ(field, "abcde");
  xml::CopyBounded(field, "ab");
  EXPECT_STREQ(field, "ab");
  xml::CopyBounded(field, nullptr);
  EXPECT_STREQ(field, "");
  xml::CopyBounded(field, 0, "abc");
  EXPECT_STREQ(field, "");
}

TEST(XmlWrite, TextAttributeStopsAtTheFieldWidth) {
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  const char terminated[8] = "xy";
  auto* e = new TiXmlElement("A");
  xml::SetTextAttribute(*e, "u", unterminated);
  xml::SetTextAttribute(*e, "t", terminated);
  xml::SetTextAttribute(*e, "n", nullptr, 4);
  EXPECT_EQ(PrintWith(e), kDecl + R"(<A u="abcd" t="xy" n="" />)");
}

}  // namespace
