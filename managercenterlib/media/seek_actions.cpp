#include "media/seek_actions.h"

#include <algorithm>

#include <tinyxml.h>

#include "net/command_request.h"
#include "xml/xml_util.h"

namespace {

constexpr char kSeekName[] = "Seek";

}  // namespace

void VQSeekActions::Set(int id, const std::string& state) {
  for (VQClientSeekAction& action : actions_) {
    if (action.id == id) {
      action.state = state;
      return;
    }
  }
  actions_.push_back({state, id});
}

void VQSeekActions::Remove(int id) {
  const auto found =
      std::find_if(actions_.begin(), actions_.end(), [id](const VQClientSeekAction& a) { return a.id == id; });
  if (found != actions_.end()) actions_.erase(found);
}

const VQClientSeekAction* VQSeekActions::Find(int id) const {
  for (const VQClientSeekAction& action : actions_)
    if (action.id == id) return &action;
  return nullptr;
}

std::string BuildSeekRequest(int cseq, const char* state, int id) {
  if (!state) return {};
  TiXmlDocument doc;
  xml::StartDocument(doc);
  auto* seek = new TiXmlElement(kSeekName);
  seek->SetAttribute("Data", state);
  seek->SetAttribute("Id", id);
  doc.LinkEndChild(seek);
  return VQCommandRequest().BuildSetDataFirst(cseq, kSeekName, xml::Print(doc));
}
