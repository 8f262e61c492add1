#include "xml/xml_util.h"

#include <climits>
#include <cstring>

#include "net/command_request.h"
#include "net/text_int.h"

namespace xml {
namespace {

bool StartsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// Just past the first occurrence of `end` at or after p, or the terminating NUL.
const char* SkipTo(const char* p, const char* end) {
  const char* at = std::strstr(p, end);
  return at ? at + std::strlen(end) : p + std::strlen(p);
}

// TinyXML starts an element at "<" followed by a letter, "_" or any byte from 127 up.
bool StartsElementName(unsigned char c) {
  return c >= 127 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool WithinDepth(const char* text, int maxDepth) { return WithinBounds(text, maxDepth, INT_MAX); }

bool WithinBounds(const char* text, int maxDepth, int maxAttributes) {
  if (!text) return true;
  int depth = 0;
  const char* p = text;
  while (*p) {
    if (*p != '<') {
      ++p;
      continue;
    }
    // Comments and CDATA sections end at the first end mark behind their start mark.
    if (StartsWith(p, "<!--")) {
      p = SkipTo(p + 4, "-->");
    } else if (StartsWith(p, "<![CDATA[")) {
      p = SkipTo(p + 9, "]]>");
    } else if (p[1] == '/') {  // an end tag closes one element, or ends the parse
      if (depth > 0) --depth;
      p = SkipTo(p + 1, ">");
    } else if (!StartsElementName(static_cast<unsigned char>(p[1]))) {
      p = SkipTo(p + 1, ">");  // declaration, document type or unknown markup
    } else {
      if (++depth > maxDepth) return false;
      // The start tag runs to its first ">" outside a quoted attribute value.
      char last = 0;
      int equals = 0;
      for (++p; *p && *p != '>'; ++p) {
        if (*p == '"' || *p == '\'') {
          const char* close = std::strchr(p + 1, *p);
          if (!close) return true;
          p = close;
        } else if (*p == '=' && ++equals > maxAttributes) {
          return false;
        }
        last = *p;
      }
      if (!*p) break;
      if (last == '/') --depth;  // an empty element
      ++p;
    }
  }
  return true;
}

bool Parse(TiXmlDocument& doc, const char* text) {
  doc.Clear();
  if (!text || !WithinBounds(text)) return false;
  doc.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
  return true;
}

const TiXmlNode* TopLevel(const TiXmlDocument& doc, const char* name) { return doc.FirstChild(name); }

const TiXmlNode* FirstChild(const TiXmlNode* parent, const char* name) {
  return parent ? parent->FirstChild(name) : nullptr;
}

const TiXmlElement* FirstChildElement(const TiXmlNode* parent) {
  return parent ? parent->FirstChildElement() : nullptr;
}

const TiXmlElement* NextSiblingElement(const TiXmlElement* element) {
  return element ? element->NextSiblingElement() : nullptr;
}

int CountChildElements(const TiXmlNode* parent) {
  int count = 0;
  for (const TiXmlElement* e = FirstChildElement(parent); e; e = e->NextSiblingElement()) ++count;
  return count;
}

const char* AttributeText(const TiXmlElement* element, const char* name) {
  return element ? element->Attribute(name) : nullptr;
}

bool ReadInt(const TiXmlElement* element, const char* name, int& out) {
  const char* text = AttributeText(element, name);
  if (!text) return false;
  out = TextToInt(text);
  return true;
}

bool ReadText(const TiXmlElement* element, const char* name, char* field, size_t capacity) {
  const char* text = AttributeText(element, name);
  if (!text) return false;
  CopyBounded(field, capacity, text);
  return true;
}

void CopyBounded(char* field, size_t capacity, const char* text) {
  if (!field) return;
  const size_t n = text ? strnlen(text, capacity) : 0;
  if (n > 0) std::memcpy(field, text, n);
  field[n] = '\0';
}

void StartDocument(TiXmlDocument& doc) {
  doc.Clear();
  doc.Parse(VQCommandRequest::kXmlDeclaration, nullptr, TIXML_ENCODING_LEGACY);
}

void SetTextAttribute(TiXmlElement& element, const char* name, const char* field, size_t width) {
  element.SetAttribute(name, field ? std::string(field, strnlen(field, width)).c_str() : "");
}

std::string Print(const TiXmlNode& node) {
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  node.Accept(&printer);
  return printer.Str();
}

}  // namespace xml
