// The bound check in front of TinyXML, against TinyXML itself: every text the check
// accepts is parsed, and what TinyXML built must keep within the limits the check was
// given. Checked with the library's limits and with small ones, so that short inputs
// reach every bound.
//
// Input: one byte that picks the small limits, then the text (up to its first NUL).
#include <cstddef>
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "fuzz_check.h"
#include "fuzz_xml_shape.h"
#include "xml/markup_bounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[0];
  const xml::Limits small{1 + static_cast<int>(pick & 3), static_cast<int>((pick >> 2) & 3),
                          1 + static_cast<int>((pick >> 4) & 7), static_cast<int>(pick >> 6) * 3};
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  if (!xml::WithinBounds(text.c_str())) {
    fuzz::Require(!xml::WithinBounds(text.c_str(), small));
    return 0;
  }
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const fuzz::XmlShape shape = fuzz::ShapeOf(doc);
  fuzz::Require(shape.Within(xml::Limits{}));
  if (xml::WithinBounds(text.c_str(), small)) fuzz::Require(shape.Within(small));
  return 0;
}
