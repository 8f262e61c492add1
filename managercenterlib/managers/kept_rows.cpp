#include "managers/kept_rows.h"

#include "xml/xml_util.h"

namespace xml {

int32_t* ReadIdsOfRowsWith(const TiXmlElement* first, const char* attribute, int cap, int& count) {
  std::vector<int32_t> ids;
  for (const TiXmlElement* e = first; e && static_cast<int>(ids.size()) < cap; e = e->NextSiblingElement()) {
    int id = 0;
    if (ReadInt(e, attribute, id)) ids.push_back(id);
  }
  count = static_cast<int>(ids.size());
  if (ids.empty()) return nullptr;
  auto* out = new int32_t[ids.size()];
  std::copy(ids.begin(), ids.end(), out);
  return out;
}

}  // namespace xml
