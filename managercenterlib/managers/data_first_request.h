// Requests whose Data header stands before their CSeq (the server's own settings, its
// backup and restore), each described by one row of a table of shapes: the request code,
// the verb, the Data name and what the body holds.
//
//   GET  "GET QWL/1.0", Data, CSeq, the blank line; with a body also ContextLength
//   SET  "SET QWL/1.0", Data, CSeq, ContextLength, the blank line, the body
//
// A body is the XML declaration followed by one empty element, printed compactly: an
// element with one attribute holding the caller's text, a record's element written by its
// manager, or nothing after the declaration at all.
#pragma once

#include <cstdint>
#include <string>

enum class VQVerb : uint8_t { kGet, kSet };

enum class VQShapeBody : uint8_t {
  kNone,         // no body
  kDeclaration,  // the XML declaration alone
  kAttribute,    // `element` with the one attribute `attribute`
  kRecord,       // `element` written from a record by the manager
};

struct VQDataFirstShape {
  int code;  // the request code it is sent under
  VQVerb verb;
  const char* data;
  VQShapeBody body;
  const char* element;
  const char* attribute;
};

// The request of `shape`. `value` is the attribute's text for a kAttribute body and the
// whole document for a kRecord body; a null value there gives an empty text (the request
// is refused). It is not read for the other bodies.
std::string BuildDataFirstRequest(const VQDataFirstShape& shape, int cseq, const char* value = nullptr);

// The XML declaration and the empty element `element` with one attribute.
std::string OneAttributeDocument(const char* element, const char* attribute, const char* value);
