// Documents whose values may hold a password: wiped before they are freed, or written
// without holding it.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <string>

namespace xml {

// Overwrites every attribute value and every text of `root` and below with zeros (the
// names stay). Walks without recursion, so any depth is safe.
void WipeTree(TiXmlNode* root);

// What a document holds in place of a secret text: as many of it as the secret has bytes.
constexpr char kSecretPlaceholder = '*';

// The document and the printer copy every value and free the copies unwiped, so a secret
// goes into a document as its placeholder and into the printed text afterwards: puts the
// first `length` bytes of `secret` in place of the first attribute `name` of `printed`
// whose value is `length` placeholders, written as the printer writes an attribute (its
// entities expanded, in single quotes when it holds a '"'). No copy of the secret is freed
// unwiped; `printed` holds it afterwards, for its owner to wipe. False, and `printed`
// unchanged, when there is no such attribute.
bool PutSecretAttribute(std::string* printed, const char* name, const char* secret, size_t length);

}  // namespace xml
