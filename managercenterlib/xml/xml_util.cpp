#include "xml/xml_util.h"

#include <cstring>

#include "common/text_int.h"
#include "xml/xml_declaration.h"

namespace xml {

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
  const TiXmlAttribute* attribute = element ? FindAttribute(element, name, std::strlen(name)) : nullptr;
  return attribute ? attribute->Value() : nullptr;
}

const TiXmlAttribute* FindAttribute(const TiXmlElement* element, const char* name, size_t length) {
  if (!element) return nullptr;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
    if (IsNamed(a->NameTStr(), name, length)) return a;
  return nullptr;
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
  doc.Parse(kDeclaration, nullptr, TIXML_ENCODING_LEGACY);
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
