// Wiping of a parsed document whose values may hold a password, before it is freed.
#pragma once

#include <tinyxml.h>

namespace xml {

// Overwrites every attribute value and every text of `root` and below with zeros (the
// names stay). Walks without recursion, so any depth is safe.
void WipeTree(TiXmlNode* root);

}  // namespace xml
