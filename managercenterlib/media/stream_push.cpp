#include "media/stream_push.h"

#include <cstring>

#include "xml/xml_util.h"

const TiXmlElement* PushElement(const VQReceived& push, const char* name) {
  const TiXmlNode* node = xml::TopLevel(push.doc, name);
  return node ? node->ToElement() : nullptr;
}

void ReadStreamTarget(const TiXmlElement* element, VQStreamTarget& target) {
  xml::ReadInt(element, "Server", target.port);
  xml::ReadInt(element, "Format", target.format);
  xml::ReadInt(element, "Samplerate", target.sampleRate);
}

bool WantsTcp(const TiXmlElement* element) {
  const char* mode = xml::AttributeText(element, "SocketMode");
  return mode && std::strcmp(mode, "TCP") == 0;
}
