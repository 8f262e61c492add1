#include "xml/xml_wipe.h"

#include <string>

#include "common/wipe.h"

namespace xml {
namespace {

// TinyXML hands its values out read-only; the strings themselves are the document's own.
void WipeValue(const std::string& value) {
  std::string& text = const_cast<std::string&>(value);
  WipeBytes(&text[0], text.size());
}

}  // namespace

void WipeTree(TiXmlNode* root) {
  TiXmlNode* node = root;
  while (node) {
    if (TiXmlElement* element = node->ToElement()) {
      for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) WipeValue(a->ValueStr());
    } else if (node->ToText()) {
      WipeValue(node->ValueTStr());
    }
    // Depth first: the first child, else the next sibling of the nearest ancestor that has one.
    if (TiXmlNode* child = node->FirstChild()) {
      node = child;
      continue;
    }
    while (node && node != root && !node->NextSibling()) node = node->Parent();
    node = (node && node != root) ? node->NextSibling() : nullptr;
  }
}

}  // namespace xml
