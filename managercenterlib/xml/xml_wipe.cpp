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

bool PutSecretAttribute(std::string* printed, const char* name, const char* secret, size_t length) {
  if (!printed || !name || !secret || length == 0) return false;
  const std::string shown = std::string(" ") + name + "=\"" + std::string(length, kSecretPlaceholder) + "\"";
  const size_t at = printed->find(shown);
  if (at == std::string::npos) return false;
  // Each copy is made at its full size at once, so none grows and frees a block holding
  // part of the secret; an entity is at most six bytes ("&quot;", "&#x01;").
  std::string value(secret, length);
  std::string encoded;
  encoded.reserve(6 * length);
  TiXmlBase::EncodeString(value, &encoded);
  const char quote = value.find('"') == std::string::npos ? '"' : '\'';
  std::string put;
  put.reserve(printed->size() - shown.size() + encoded.size() + 4 + std::char_traits<char>::length(name));
  put.append(*printed, 0, at).append(" ").append(name).append("=").append(1, quote);
  put.append(encoded).append(1, quote).append(*printed, at + shown.size(), std::string::npos);
  WipeString(&value);
  WipeString(&encoded);
  WipeString(printed);  // it may hold a secret put in before
  printed->swap(put);
  return true;
}

}  // namespace xml
