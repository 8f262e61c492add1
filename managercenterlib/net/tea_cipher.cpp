#include "net/tea_cipher.h"

#include <cstring>

#include "net/wipe.h"

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint32_t LoadWord(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void StoreWord(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

TeaCipher::TeaCipher(const char* key, int rounds, bool networkOrder)
    : rounds_(rounds), networkOrder_(networkOrder) {
  if (key)
    std::memcpy(key_, key, sizeof key_);
  else
    std::memset(key_, 0, sizeof key_);
}

TeaCipher::TeaCipher(const TeaCipher& other)
    : rounds_(other.rounds_), networkOrder_(other.networkOrder_) {
  std::memcpy(key_, other.key_, sizeof key_);
}

TeaCipher& TeaCipher::operator=(const TeaCipher& other) {
  if (this != &other) {
    rounds_ = other.rounds_;
    networkOrder_ = other.networkOrder_;
    std::memcpy(key_, other.key_, sizeof key_);
  }
  return *this;
}

TeaCipher::~TeaCipher() {
  // The key is the one thing this object holds that must not linger in freed memory.
  WipeBytes(key_, sizeof key_);
}

uint32_t TeaCipher::ToHostOrder(uint32_t word) const {
  // The library runs on little-endian machines only (x86, x86_64).
  return networkOrder_ ? Swap32(word) : word;
}

void TeaCipher::Encipher(const int* in, int* out) const {
  uint32_t y = ToHostOrder(LoadWord(in));
  uint32_t z = ToHostOrder(LoadWord(in + 1));
  const uint32_t k0 = ToHostOrder(LoadWord(key_)), k1 = ToHostOrder(LoadWord(key_ + 4));
  const uint32_t k2 = ToHostOrder(LoadWord(key_ + 8)), k3 = ToHostOrder(LoadWord(key_ + 12));
  uint32_t sum = 0;
  for (int n = 0; n < rounds_; ++n) {
    sum += kDelta;
    y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
    z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
  }
  StoreWord(out, ToHostOrder(y));
  StoreWord(out + 1, ToHostOrder(z));
}

void TeaCipher::Decipher(const int* in, int* out) const {
  uint32_t y = ToHostOrder(LoadWord(in));
  uint32_t z = ToHostOrder(LoadWord(in + 1));
  const uint32_t k0 = ToHostOrder(LoadWord(key_)), k1 = ToHostOrder(LoadWord(key_ + 4));
  const uint32_t k2 = ToHostOrder(LoadWord(key_ + 8)), k3 = ToHostOrder(LoadWord(key_ + 12));
  uint32_t sum = kDelta * static_cast<uint32_t>(rounds_ > 0 ? rounds_ : 0);
  for (int n = 0; n < rounds_; ++n) {
    z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
    sum -= kDelta;
  }
  StoreWord(out, ToHostOrder(y));
  StoreWord(out + 1, ToHostOrder(z));
}

void TeaCipher::Encrypt(const int* in, int* out, int words) {
  VQAutoLock lock(&lock_);
  for (int i = 0; i + 1 < words; i += 2) Encipher(in + i, out + i);
}

void TeaCipher::Decrypt(const int* in, int* out, int words) {
  VQAutoLock lock(&lock_);
  for (int i = 0; i + 1 < words; i += 2) Decipher(in + i, out + i);
}

void TeaCipher::Run(const unsigned char* src, unsigned char* dst, size_t len, bool encipher) {
  if (src != dst) std::memmove(dst, src, len);
  VQAutoLock lock(&lock_);
  // Blocks go through an aligned pair of words, so any byte buffer will do.
  for (size_t off = 0; off + 8 <= len; off += 8) {
    int block[2];
    std::memcpy(block, dst + off, 8);
    if (encipher)
      Encipher(block, block);
    else
      Decipher(block, block);
    std::memcpy(dst + off, block, 8);
  }
}

void TeaCipher::EncodePayload(const unsigned char* src, unsigned char* dst, size_t len) {
  Run(src, dst, len, true);
}

void TeaCipher::DecodePayload(const unsigned char* src, unsigned char* dst, size_t len) {
  Run(src, dst, len, false);
}
