// What TinyXML built from a text, measured the way the bounds of xml::WithinBounds count,
// walked without recursion (a tree that breaks the depth bound must not break the walk).
#pragma once

#include <algorithm>

#include <tinyxml.h>

#include "xml/markup_bounds.h"

namespace fuzz {

struct XmlShape {
  int depth = 0;           // of the deepest element; the document is depth 0
  int attributes = 0;      // of the element with the most
  int nodes = 0;           // elements, comments and texts
  int bodyAttributes = 0;  // in all

  bool Within(const xml::Limits& limits) const {
    return depth <= limits.depth && attributes <= limits.attributes && nodes <= limits.nodes &&
           bodyAttributes <= limits.bodyAttributes;
  }
};

inline XmlShape ShapeOf(const TiXmlDocument& doc) {
  XmlShape shape;
  const TiXmlNode* node = doc.FirstChild();
  int depth = 1;  // of `node`: only elements (and the document) have children
  while (node) {
    if (node->ToComment() || node->ToText()) ++shape.nodes;
    if (const TiXmlElement* element = node->ToElement()) {
      ++shape.nodes;
      shape.depth = std::max(shape.depth, depth);
      int n = 0;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++n;
      shape.attributes = std::max(shape.attributes, n);
      shape.bodyAttributes += n;
    }
    if (node->FirstChild()) {
      node = node->FirstChild();
      ++depth;
      continue;
    }
    while (node && !node->NextSibling()) {
      node = node->Parent();
      --depth;
      if (node == &doc) node = nullptr;
    }
    if (node) node = node->NextSibling();
  }
  return shape;
}

}  // namespace fuzz
