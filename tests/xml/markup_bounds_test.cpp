#include "xml/markup_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include <tinyxml.h>

#include "xml/xml_util.h"

namespace {

const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";

std::string Nested(int depth, const std::string& innermost = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  text += innermost;
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

std::string Repeated(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

// What TinyXML built, measured the way the limits count.
struct Shape {
  int depth = 0;           // of the deepest element
  int attributes = 0;      // of the element with the most
  int nodes = 0;           // elements, comments and texts
  int bodyAttributes = 0;  // in all
};

void Measure(const TiXmlNode* node, int depth, Shape& shape) {
  for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (c->ToComment() || c->ToText()) ++shape.nodes;
    const TiXmlElement* element = c->ToElement();
    if (!element) continue;
    ++shape.nodes;
    shape.depth = std::max(shape.depth, depth + 1);
    int n = 0;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++n;
    shape.attributes = std::max(shape.attributes, n);
    shape.bodyAttributes += n;
    Measure(c, depth + 1, shape);
  }
}

Shape ShapeOf(const std::string& text) {
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  Shape shape;
  Measure(&doc, 0, shape);
  return shape;
}

bool Within(const Shape& shape, const xml::Limits& limits) {
  return shape.depth <= limits.depth && shape.attributes <= limits.attributes && shape.nodes <= limits.nodes &&
         shape.bodyAttributes <= limits.bodyAttributes;
}

TEST(MarkupBounds, BodiesOfEveryKindTheLibraryReadsAreAccepted) {
  const std::string bodies[] = {
      R"(<Login><User id="3" name="admin" lv="5" fn="Ad" pw="x" m="memo" ml="1" tl="2"><TermList><t i="1" />)"
      R"(<t i="2" /></TermList><Captures><t i="9" /></Captures><Mics /><Fires><t i="4" /></Fires></User></Login>)",
      R"(<TerminalList><Terminal id="1" name="Hall" type="2" status="1" ip="10.0.0.1" media="m.mp3" />)"
      R"(<Terminal id="2" /></TerminalList>)",
      R"(<CapList><Cap id="5" name="In" level="1" ip="10.0.0.2" status="4" quality="2" /></CapList>)",
      R"(<BroadcastRegions><Region id="1" name="North"><t id="1" /><t id="2" /></Region></BroadcastRegions>)",
      R"(<MapsItemList><MapsItem id="1" tid="2" type="3" x="-4" y="70000" /></MapsItemList>)",
      R"(<CallStrategys><CallStrategy id="1" name="Day" user_id="2"><t id="5" /></CallStrategy></CallStrategys>)",
      R"(<Task id="0" name="" lv="0" dur="-1" SchemeID="0"><exec /><files /><terminals vol="0" /></Task>)",
      R"(<Braodcast term_id="4,9" />)",
      R"(<CAPTURE Server="5004" Format="0" Samplerate="16000" SocketMode="TCP" />)",
      // Escapes as TinyXML prints them, GBK bytes in values and after a name's first byte.
      R"(<User name="a&amp;b&lt;&gt;&quot;&apos;&#x09;&#x1F;" m='say "hi"' />)",
      "<User name=\"\xD6\xD0\xE4\x40\" /><a\xB4\xF3 v=\"\xB4\"></a\xB4\xF3>",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    EXPECT_TRUE(xml::WithinBounds((kDecl + body).c_str()));
    TiXmlDocument doc;
    EXPECT_TRUE(xml::Parse(doc, kDecl + body));
    EXPECT_NE(doc.FirstChildElement(), nullptr);
  }
}

TEST(MarkupBounds, WhatTinyXmlReadsAlikeIsAccepted) {
  const char* const texts[] = {
      "",
      "  \r\n",
      "<r/>",
      "<?xml version='1.0'?><r/>",
      "<?xml version = \"1.0\"  encoding= 'GBK' ?>",
      "<?xml?><r/>",
      "<!-- <a> --><r><!-- </r> <?xml --><s>x</s></r><!---->",
      "<r a = '1'b=\"2\" c=\"<s>\" d='>' e=\"/\"><s /></r >",
      "<r>&#x41;&#65;&#;&#x;&amp;&foo;& x</r>",
      "<r a=\"&#x3E;&#62;&amp;\"></r>",
      "<_r.a-b:c9></_r.a-b:c9>",
      // Ending early: TinyXML keeps what it read.
      "<UserList><User id=\"1\" /><User id=",
      "<r a=\"1",
      "<r><s>&#x4",
      "<r>&#",
      "<r><!-- never closed",
      "<r></r",
      "<r><",
      "<?xml version=\"1.0",
      // Text outside the elements ends TinyXML's document; read as text, it counts nothing.
      "<r/>junk<s/>",
  };
  for (const char* text : texts) EXPECT_TRUE(xml::WithinBounds(text)) << text;
}

TEST(MarkupBounds, MarkupReadOtherwiseThanByTinyXmlIsNoXml) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a declaration inside an element", "<a><?xml version=\"1.0\" ?></a>"},
      {"a second declaration", kDecl + kDecl + "<r/>"},
      {"a declaration behind a comment", "<!-- -->" + kDecl},
      {"a declaration in capitals", "<?XML version=\"1.0\"?><r/>"},
      {"a declaration value holding \">\"", "<?xml version=\"a>b\" ?><r/>"},
      {"a declaration value holding a blank", "<?xml version=\"1 0\" ?><r/>"},
      {"a declaration value holding a byte from 0x80", "<?xml encoding=\"\xB4\" ?><r/>"},
      {"an unquoted declaration value", "<?xml version=1.0 ?><r/>"},
      {"attributes of a declaration without a blank", "<?xml version=\"1\"encoding=\"x\"?><r/>"},
      {"a processing instruction", "<r><?pi x?></r>"},
      {"CDATA", "<r><![CDATA[<a>]]></r>"},
      {"a document type", "<!DOCTYPE r><r/>"},
      {"other \"<!\" markup", "<r><!ELEMENT r ANY></r>"},
      {"\"<\" before a blank", "<r>a < b</r>"},
      {"\"<\" before a digit", "<r><1/></r>"},
      {"a name starting with a byte from 0x80", "<r><\xB4\xF3/></r>"},
      {"an unquoted value", "<r a=b />"},
      {"an unquoted value before \"/>\"", "<r a=b/>"},
      {"an attribute without a value", "<r a />"},
      {"an attribute starting with a byte from 0x80", "<r \xB4=\"1\" />"},
      {"\"/\" not before \">\"", "<r a=\"1\" / >"},
      {"\"&#\" swallowing an end tag", "<r>&#</r>#;"},
      {"\"&#x\" swallowing markup", "<r>&#x<a><b>x;</r>"},
      {"\"&#x\" swallowing a closing quote", "<r a=\"&#x\">x;\" />"},
      {"a reference with a letter", "<r>&#12a;</r>"},
      {"a hexadecimal reference with a capital X", "<r>&#X41;</r>"},
      {"an end tag at the top", "</r><r/>"},
      {"an end tag of another element", "<r><s></r></s>"},
      {"an end tag with more behind the name", "<r></rr>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(xml::WithinBounds(c.text.c_str()));
    TiXmlDocument doc;
    EXPECT_FALSE(xml::Parse(doc, c.text));
    EXPECT_EQ(doc.FirstChild(), nullptr) << "nothing is parsed";
  }
}

TEST(MarkupBounds, DeclarationsAndReferencesCannotHideNesting) {
  // Read up to its first ">", each declaration would leave the "</a>" behind it to close
  // the "<a>", while TinyXML reads "version" as an attribute, skips "</a" and nests every
  // "<a>" in the one before. A "&#" reference runs on to the next ";" in TinyXML, over
  // end tags and quotes. Given to TinyXML, such a body nests as deep as it is long: it
  // takes seconds to parse, and a longer one overflows the stack.
  const std::string attacks[] = {
      kDecl + Repeated("<a><?xml version=\"x>\" </a>", 30000),
      kDecl + Repeated("<a><?xml standalone='>' </a>", 30000),
      kDecl + Repeated("<a>&#</a>#;", 30000),
      kDecl + Repeated("<a v=\"&#x\"></a>x;\">", 30000),
  };
  for (const std::string& body : attacks) {
    TiXmlDocument doc;
    EXPECT_FALSE(xml::Parse(doc, body)) << body.substr(0, 120);
  }
}

TEST(MarkupBounds, Depth) {
  TiXmlDocument doc;
  ASSERT_TRUE(xml::Parse(doc, kDecl + Nested(xml::kMaxDepth)));
  EXPECT_EQ(ShapeOf(kDecl + Nested(xml::kMaxDepth)).depth, xml::kMaxDepth);
  EXPECT_FALSE(xml::Parse(doc, kDecl + Nested(xml::kMaxDepth + 1)));
  EXPECT_EQ(doc.FirstChild(), nullptr) << "nothing is parsed, the declaration neither";
  // An empty element one deeper is nested too deeply as well.
  EXPECT_TRUE(xml::WithinBounds(Nested(xml::kMaxDepth - 1, "<e/>").c_str()));
  EXPECT_FALSE(xml::WithinBounds(Nested(xml::kMaxDepth, "<e/>").c_str()));

  // Far beyond what TinyXML's recursion survives: refused before any parsing.
  EXPECT_FALSE(xml::Parse(doc, Nested(200000)));
  EXPECT_FALSE(xml::Parse(doc, Repeated("<a>", 100000)));

  // Siblings, empty elements, attributes and comments add no depth.
  const std::string wide = "<r>" + Repeated("<e a=\"1\" /><f></f><!-- <a><b> -->", 1000) + "</r>";
  EXPECT_TRUE(xml::WithinDepth(wide.c_str(), 2));
  EXPECT_TRUE(xml::WithinDepth(R"(<r a="<b><c>" b='>' c="/"><d /></r>)", 2));
  EXPECT_FALSE(xml::WithinDepth(R"(<r a="<b><c>" b='>' c="/"><d /></r>)", 1));
  EXPECT_TRUE(xml::WithinDepth("", 0));
  EXPECT_TRUE(xml::WithinDepth(nullptr, 0));
}

TEST(MarkupBounds, AttributesOfOneElement) {
  const xml::Limits two{xml::kMaxDepth, 2, INT_MAX, INT_MAX};
  EXPECT_TRUE(xml::WithinBounds("<r a='1' b=\"2\" /><s a='1' b='2'></s>", two));
  EXPECT_FALSE(xml::WithinBounds("<r a='1' b='2' c='3' />", two));
  EXPECT_FALSE(xml::WithinBounds("<r><s a='1' b='2' c='3'></s></r>", two));
  // The declaration, comments, values and text hold none.
  const xml::Limits none{xml::kMaxDepth, 0, INT_MAX, INT_MAX};
  EXPECT_TRUE(xml::WithinBounds((kDecl + "<!-- a=1 b=2 --><r>a=1 b=2</r>").c_str(), none));
  const xml::Limits one{xml::kMaxDepth, 1, INT_MAX, INT_MAX};
  EXPECT_TRUE(xml::WithinBounds("<r a='b=1 c=2' />", one));
  // WithinDepth keeps to depth alone.
  EXPECT_TRUE(xml::WithinDepth("<r a='1' b='2' c='3' />", 1));
}

TEST(MarkupBounds, NodesOfOneBody) {
  // The caps themselves: a body of more is refused before TinyXML builds anything.
  const std::string atCap = kDecl + "<r>" + Repeated("<a/>", xml::kMaxNodes - 2) + "<!----></r>";
  EXPECT_TRUE(xml::WithinBounds(atCap.c_str()));
  TiXmlDocument doc;
  EXPECT_FALSE(xml::Parse(doc, kDecl + "<r>" + Repeated("<a/>", xml::kMaxNodes) + "</r>"));
  EXPECT_FALSE(xml::Parse(doc, kDecl + Repeated("<!---->", xml::kMaxNodes + 1)));
  EXPECT_EQ(doc.FirstChild(), nullptr);

  const xml::Limits three{xml::kMaxDepth, xml::kMaxAttributes, 3, INT_MAX};
  EXPECT_TRUE(xml::WithinBounds("<r><a></a><!-- --></r>", three));
  EXPECT_FALSE(xml::WithinBounds("<r><a></a><!-- --><b/></r>", three));
  EXPECT_FALSE(xml::WithinBounds("<r/><s/><t/><!-- -->", three));
  // A run of text is one node, white space none; values and what comments hold are none.
  EXPECT_TRUE(xml::WithinBounds("<r a='<b/><c/><d/>'>text &amp; more<!-- <b/><c/><d/> --></r>", three));
  EXPECT_FALSE(xml::WithinBounds("<r>x<a/>y</r>", three));
  EXPECT_TRUE(xml::WithinBounds(" <r>\r\n <a/>\t<b/> </r>\r\n", three));
}

TEST(MarkupBounds, AttributesOfOneBody) {
  std::string row = "<t";
  for (int i = 0; i < 16; ++i) row += " a" + std::to_string(i) + "=\"1\"";
  row += " />";
  const int rows = xml::kMaxBodyAttributes / 16;
  EXPECT_TRUE(xml::WithinBounds((kDecl + "<r>" + Repeated(row, rows) + "</r>").c_str()));
  TiXmlDocument doc;
  EXPECT_FALSE(xml::Parse(doc, kDecl + "<r x=\"1\">" + Repeated(row, rows) + "</r>"));

  const xml::Limits four{xml::kMaxDepth, xml::kMaxAttributes, INT_MAX, 4};
  EXPECT_TRUE(xml::WithinBounds("<r a='1' b='2'><s a='1'/><t b='1'/></r>", four));
  EXPECT_FALSE(xml::WithinBounds("<r a='1' b='2'><s a='1'/><t b='1' c='2'/></r>", four));
}

TEST(MarkupBounds, DepthNeverUndercountsTheParser) {
  // For each text, the scan must count at least the depth TinyXML builds from it.
  const std::string cases[] = {
      Nested(5),
      "<a><b><c /><d><e>x</e></d></b></a>",
      R"(<a x="1>2"><b y='"'><c z="/>"><d>)",
      "<a><!-- --><b><![CDATA[</b>]]><c><?pi ?><d></d></c></b></a>",
      "<_a><\xB4\xF3><b/></\xB4\xF3></_a>",
      "<a></x><b><c>",
      "<a>text < b<c><d>",
      "<a><b></b><c><d/><e><f>",
      "<a b=c/><d e=f><g>",
      "<!DOCTYPE a [ <!ELEMENT a ANY> ]><a><b><c>",
  };
  for (const std::string& text : cases) {
    const int depth = ShapeOf(text).depth;
    EXPECT_FALSE(xml::WithinDepth(text.c_str(), depth - 1)) << text << " builds depth " << depth;
  }
}

// For random texts of tokens that TinyXML reads in more than one way, whatever the check
// accepts TinyXML builds within the limits.
TEST(MarkupBounds, WhatIsAcceptedStaysWithinTheLimitsOnRandomMarkup) {
  const char* const tokens[] = {
      "<a>", "<a", "<b ", "<b c=\"x\">", "<![CDATA[]]>", "</a>", "</b>", "<!-->", "<!--", "-->", "<![CDATA[", "]]>", "<?xml ", "<?",
      "?>", "<!", "<", ">", "/>", "/", "\"", "'", "=", " ", "x", "c=\"v\"", "d='>'", "e=f", "version=", "encoding='",
      "&#x", "&#", "x;", "#;", ";", "&amp;", "\xB4", "<_", kDecl.c_str()};
  const xml::Limits small{3, 2, 6, 5};
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  int accepted = 0;
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    const unsigned length = next() % 40;
    for (unsigned i = 0; i < length; ++i) text += tokens[next() % (sizeof tokens / sizeof *tokens)];
    if (!xml::WithinBounds(text.c_str(), small)) continue;
    ++accepted;
    const Shape shape = ShapeOf(text);
    ASSERT_TRUE(Within(shape, small)) << text << "\nbuilds depth " << shape.depth << ", " << shape.attributes
                                      << " attributes in an element, " << shape.nodes << " nodes, "
                                      << shape.bodyAttributes << " attributes";
  }
  EXPECT_GT(accepted, 1000) << "the texts exercise the accepting paths";
}

}  // namespace
