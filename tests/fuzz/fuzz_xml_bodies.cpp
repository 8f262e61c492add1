// XML bodies as the server sends them, through every reader of the library: the parse
// with its depth bound, the classifier, the login reply, and the reply readers of every
// owned code and the push readers of the body's root, as the dispatch routes them, with
// host callbacks that read every byte they are handed.
//
// Input: the body after its XML declaration (every body the library reads starts with
// it). Checked besides the sanitizers: a body that the bounds let through is, once parsed,
// never nested deeper than the depth bound (its text nodes one more) and has no element
// with more attributes than their bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "fuzz_managers.h"
#include "managers/msg_check.h"
#include "xml/xml_util.h"
#include "net/command_request.h"
#include "net/mgr_msg.h"

namespace {

struct Shape {
  int depth = 0;       // of the deepest node; the document is depth 0
  int attributes = 0;  // of the element with the most
};

// Walked without recursion.
Shape ShapeOf(const TiXmlNode& doc) {
  Shape shape;
  const TiXmlNode* node = doc.FirstChild();
  int depth = 1;
  while (node) {
    if (depth > shape.depth) shape.depth = depth;
    if (const TiXmlElement* element = node->ToElement()) {
      int n = 0;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++n;
      if (n > shape.attributes) shape.attributes = n;
    }
    if (node->FirstChild()) {
      node = node->FirstChild();
      ++depth;
      continue;
    }
    while (node && !node->NextSibling()) {
      node = node->Parent();
      --depth;
      if (node == &doc) node = nullptr;
    }
    if (node) node = node->NextSibling();
  }
  return shape;
}

struct Receivers {
  Receivers() : centre(new VQManageCenter), codes(fuzz::OwnedCodes(*centre)) {
    fuzz::SetTouchingCallbacks(centre->Managers());
    centre->SetUserAndPassword("admin", "secret");
  }
  VQManageCenter* centre;  // kept for the life of the process
  std::vector<int> codes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Receivers receivers;
  const std::string body =
      VQCommandRequest::kXmlDeclaration + std::string(reinterpret_cast<const char*>(data), size);

  TiXmlDocument doc;
  if (xml::Parse(doc, body)) {
    const Shape shape = ShapeOf(doc);
    fuzz::Require(shape.depth <= xml::kMaxDepth + 1 && shape.attributes <= xml::kMaxAttributes);
  }
  fuzz::g_sink = fuzz::g_sink + VQMsgCheck::CheckMsgType(body);

  receivers.centre->LoginHandler()->ParseLoginReply(body);
  const VQParsedBody reply(body);
  for (int code : receivers.codes) {
    VQMgrMsg::DispatchScope scope;
    if (VQBaseMgr* owner = receivers.centre->Managers().OwnerOf(code)) owner->OnResponse(code, reply);
  }
  receivers.centre->DispatchPush("Data", body);
  return 0;
}
