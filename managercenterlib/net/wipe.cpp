#include "net/wipe.h"

void WipeBytes(void* data, size_t len) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (len-- > 0) *p++ = 0;
}

void WipeString(std::string* text) {
  if (!text) return;
  text->resize(text->capacity());
  WipeBytes(&(*text)[0], text->size());
  text->clear();
}

void WipeString(VQSecureString* text) {
  if (!text) return;
  text->resize(text->capacity());
  WipeBytes(&(*text)[0], text->size());
  text->clear();
}
