// TEA (64-bit blocks, 128-bit key) with a round count and a word byte order.
// The control connection uses it as shared obfuscation with the server, not as protection.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/vq_mutex.h"

class TeaCipher {
 public:
  // Copies 16 bytes of `key`; a null key gives 16 zero bytes.
  TeaCipher(const char* key, int rounds, bool networkOrder);
  TeaCipher(const TeaCipher& other);
  TeaCipher& operator=(const TeaCipher& other);
  ~TeaCipher();

  // Under the cipher's lock, each whole block (in[i], in[i+1]) for i = 0, 2, ... while
  // i + 1 < words; an odd last word is neither read nor written. in may equal out.
  void Encrypt(const int* in, int* out, int words);
  void Decrypt(const int* in, int* out, int words);

  // One block each, without the lock.
  void Encipher(const int* in, int* out) const;
  void Decipher(const int* in, int* out) const;
  void EncryptBlock(const int* in, int* out) const { Encipher(in, out); }
  void DecryptBlock(const int* in, int* out) const { Decipher(in, out); }

  uint32_t ToHostOrder(uint32_t word) const;

  // The payload rule: `len` bytes are copied from src to dst, then the floor(len / 8)
  // whole blocks from the start pass the cipher; the tail travels as plain bytes.
  // src and dst may be the same buffer. Neither needs any particular alignment.
  void EncodePayload(const unsigned char* src, unsigned char* dst, size_t len);
  void DecodePayload(const unsigned char* src, unsigned char* dst, size_t len);

 private:
  void Run(const unsigned char* src, unsigned char* dst, size_t len, bool encipher);

  int rounds_;
  bool networkOrder_;
  unsigned char key_[16];
  VQMutex lock_;
};
