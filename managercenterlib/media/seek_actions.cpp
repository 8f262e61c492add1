#include "media/seek_actions.h"

#include <tinyxml.h>

#include "net/command_request.h"
#include "xml/xml_util.h"

namespace {

constexpr char kSeekName[] = "Seek";

}  // namespace

bool VQSeekActions::Set(int id, const std::string& state) {
  const auto found = actions_.find(id);
  if (found != actions_.end()) {
    found->second.state = state;
    return true;
  }
  if (actions_.size() >= kMaxActions) return false;
  actions_.emplace(id, VQClientSeekAction{state, id});
  return true;
}

void VQSeekActions::Remove(int id) { actions_.erase(id); }

const VQClientSeekAction* VQSeekActions::Find(int id) const {
  const auto found = actions_.find(id);
  return found != actions_.end() ? &found->second : nullptr;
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
