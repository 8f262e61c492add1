// The check that a received body stays within what TinyXML may be given, made before
// any parse. TinyXML parses by recursion, checks each new attribute against all earlier
// ones of its element, and allocates a node for every element, comment, text run and
// attribute, so a body beyond these bounds could overflow the stack, hold the run thread
// for seconds, or cost hundreds of megabytes.
#pragma once

namespace xml {

// Elements nested deeper than this.
constexpr int kMaxDepth = 256;
// Attributes of one element. A record carries at most 16.
constexpr int kMaxAttributes = 64;
// Elements, comments and runs of text (other than white space) of one body. The largest
// bodies the server sends fit: a login reply with four full id lists is 262,146 elements,
// a task list of 1,000 tasks with 10 exec entries, 5 files and 50 terminals each is
// 68,001, and a list of 65,536 rows may give each row 7 child rows.
constexpr int kMaxNodes = 1 << 19;
// Attributes of one body: 65,536 rows of 16 attributes each.
constexpr int kMaxBodyAttributes = 1 << 20;

struct Limits {
  int depth = kMaxDepth;
  int attributes = kMaxAttributes;
  int nodes = kMaxNodes;
  int bodyAttributes = kMaxBodyAttributes;
};

// Whether `text` (up to its NUL) is markup that this check reads exactly as TinyXML 2.6.2
// does in its legacy encoding, and that stays within `limits`. Read are: one XML
// declaration at the start, elements with quoted attribute values, text, character and
// entity references, and comments. Any other markup ("<?" after the start, "<!" other than
// a comment, CDATA, a document type, an unquoted value, a malformed "&#" reference, an end
// tag that closes no open element) makes the text no XML. A text that ends early is
// within bounds when what stands before its end is: TinyXML keeps what it read.
bool WithinBounds(const char* text, const Limits& limits = Limits{});
// WithinBounds with the bound on depth alone.
bool WithinDepth(const char* text, int maxDepth = kMaxDepth);

}  // namespace xml
