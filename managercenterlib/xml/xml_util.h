// The XML layer of the managers over TinyXML: reading received bodies byte by byte (so
// GBK text passes unchanged), walking their elements, reading attributes into records,
// and writing request bodies in the compact form the server expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "xml/markup_bounds.h"

namespace xml {

// Parses `text` into `doc` in TinyXML's legacy (byte-wise) encoding. The parse result is
// not looked at: what was read before an error counts. Text that WithinBounds refuses
// reaches no parser: `doc` is left empty and false is returned; true otherwise.
bool Parse(TiXmlDocument& doc, const char* text);
inline bool Parse(TiXmlDocument& doc, const std::string& text) { return Parse(doc, text.c_str()); }

// The first top-level node named `name`, null when there is none.
const TiXmlNode* TopLevel(const TiXmlDocument& doc, const char* name);

// Null-safe walks.
const TiXmlNode* FirstChild(const TiXmlNode* parent, const char* name);
const TiXmlElement* FirstChildElement(const TiXmlNode* parent);
const TiXmlElement* NextSiblingElement(const TiXmlElement* element);
// The number of child elements, whatever their names.
int CountChildElements(const TiXmlNode* parent);

// An attribute's text, null when the element or the attribute is missing.
const char* AttributeText(const TiXmlElement* element, const char* name);
// The attribute of `element` named by the `length` bytes at `name`; null when the element
// or the attribute is missing.
const TiXmlAttribute* FindAttribute(const TiXmlElement* element, const char* name, size_t length);

template <class Word>
bool SameWord(const char* a, const char* b) {
  Word x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}
// Whether the `n` bytes at `a` and `b` agree. Names are a few bytes long: they are
// compared as two words that cover them (overlapping), in line rather than by a call.
inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return SameWord<uint64_t>(a, b) && SameWord<uint64_t>(a + n - 8, b + n - 8);
  if (n >= 4) return SameWord<uint32_t>(a, b) && SameWord<uint32_t>(a + n - 4, b + n - 4);
  if (n >= 2) return SameWord<uint16_t>(a, b) && SameWord<uint16_t>(a + n - 2, b + n - 2);
  return n == 0 || *a == *b;
}
// Whether `text` is the `n` bytes at `name`.
inline bool IsNamed(const std::string& text, const char* name, size_t n) {
  return text.size() == n && SameBytes(text.data(), name, n);
}

// Each reads one attribute into `out` and returns true; when the attribute is missing it
// leaves `out` as it was and returns false. Integers go through TextToInt.
bool ReadInt(const TiXmlElement* element, const char* name, int& out);
// Copies the text into a fixed field (CopyBounded).
bool ReadText(const TiXmlElement* element, const char* name, char* field, size_t capacity);
template <size_t N>
bool ReadText(const TiXmlElement* element, const char* name, char (&field)[N]) {
  return ReadText(element, name, field, N - 1);
}

// Copies at most `capacity` bytes of `text` (up to its NUL) into `field`, which holds
// capacity + 1 bytes, and terminates it; a null text gives an empty field.
void CopyBounded(char* field, size_t capacity, const char* text);
template <size_t N>
void CopyBounded(char (&field)[N], const char* text) {
  CopyBounded(field, N - 1, text);
}

// Writing. A document starts from the protocol's XML declaration, parsed from its text,
// so that it prints back exactly.
void StartDocument(TiXmlDocument& doc);
// A text attribute from a fixed field of `width` bytes: the text up to its NUL, never
// more than `width` bytes, so an unterminated field is not read past its end.
void SetTextAttribute(TiXmlElement& element, const char* name, const char* field, size_t width);
template <size_t N>
void SetTextAttribute(TiXmlElement& element, const char* name, const char (&field)[N]) {
  SetTextAttribute(element, name, field, N);
}

// Compact printing: no indentation and no line breaks; an element without children ends
// in " />". TinyXML escapes & < > " ' and control bytes; bytes from 0x80 up are unchanged.
std::string Print(const TiXmlNode& node);

}  // namespace xml
