// XML bodies as the server sends them, through every reader of the library: the parse
// with its depth bound, the classifier, the login reply, and every manager's reply, push
// and one-record readers, with host callbacks that read every byte they are handed.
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
  receivers.centre->Managers().ForEach([&](VQBaseMgr& manager) {
    for (int code : receivers.codes) {
      VQMgrMsg::DispatchScope scope;
      manager.OnResponse(code, body);
    }
    manager.OnPushData(body);
    manager.OnPush("Data", body);
  });
  return 0;
}
