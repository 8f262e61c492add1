#include "managers/data_first_request.h"

#include <tinyxml.h>

#include "net/command_request.h"
#include "xml/xml_util.h"

std::string OneAttributeDocument(const char* element, const char* attribute, const char* value) {
  TiXmlDocument doc;
  xml::StartDocument(doc);
  auto* e = new TiXmlElement(element);
  e->SetAttribute(attribute, value);
  doc.LinkEndChild(e);
  return xml::Print(doc);
}

std::string BuildDataFirstRequest(const VQDataFirstShape& shape, int cseq, const char* value) {
  std::string body;
  switch (shape.body) {
    case VQShapeBody::kNone: break;
    case VQShapeBody::kDeclaration: body = VQCommandRequest::kXmlDeclaration; break;
    case VQShapeBody::kAttribute:
      if (!value) return {};
      body = OneAttributeDocument(shape.element, shape.attribute, value);
      break;
    case VQShapeBody::kRecord:
      if (!value || !*value) return {};
      body = value;
      break;
  }
  VQCommandRequest builder;
  if (shape.verb == VQVerb::kSet) return builder.BuildSetDataFirst(cseq, shape.data, body);
  if (body.empty()) return builder.BuildGetDataFirst(cseq, shape.data);
  return builder.BuildGetDataFirstWithBody(cseq, shape.data, body);
}
