// XML bodies as the server sends them, through every reader of the library: the parse
// with its depth bound, the classifier, the login reply, and the reply readers of every
// owned code and the push readers of the body's root, as the dispatch routes them, with
// host callbacks that read every byte they are handed.
//
// Input: the body after its XML declaration (every body the library reads starts with
// it). Checked besides the sanitizers: a body that the bounds let through is, once parsed,
// within them (fuzz_xml_bounds checks the bounds alone), and no list hands out more rows
// than the row cap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "fuzz_managers.h"
#include "fuzz_xml_shape.h"
#include "managers/msg_check.h"
#include "xml/xml_util.h"
#include "net/command_request.h"
#include "net/mgr_msg.h"

namespace {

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
    fuzz::Require(fuzz::ShapeOf(doc).Within(xml::Limits{}));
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
