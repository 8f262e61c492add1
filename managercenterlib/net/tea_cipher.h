// TEA (64-bit blocks, 128-bit key) with a round count and a word byte order.
// The control connection uses it as shared obfuscation with the server, not as protection.
//
// The key is fixed at construction, so enciphering and deciphering take no lock: any
// number of threads may use one cipher at once (a host's send never waits behind the
// run thread deciphering a large frame). Only assignment changes the key; it must not
// run while another thread uses the cipher.
#pragma once

#include <cstddef>
#include <cstdint>

class TeaCipher {
 public:
  // Copies 16 bytes of `key`; a null key gives 16 zero bytes.
  TeaCipher(const char* key, int rounds, bool networkOrder);
  TeaCipher(const TeaCipher& other);
  TeaCipher& operator=(const TeaCipher& other);
  ~TeaCipher();

  // Each whole block (in[i], in[i+1]) for i = 0, 2, ... while i + 1 < words; an odd
  // last word is neither read nor written. in may equal out.
  void Encrypt(const int* in, int* out, int words) const;
  void Decrypt(const int* in, int* out, int words) const;

  // One block each.
  void Encipher(const int* in, int* out) const;
  void Decipher(const int* in, int* out) const;
  void EncryptBlock(const int* in, int* out) const { Encipher(in, out); }
  void DecryptBlock(const int* in, int* out) const { Decipher(in, out); }

  uint32_t ToHostOrder(uint32_t word) const;

  // The payload rule: the floor(len / 8) whole blocks from the start pass the cipher
  // from src to dst, and the tail goes over as plain bytes. src and dst may be the
  // same buffer (or overlap). Neither needs any particular alignment.
  void EncodePayload(const unsigned char* src, unsigned char* dst, size_t len) const;
  void DecodePayload(const unsigned char* src, unsigned char* dst, size_t len) const;

 private:
  void PrepareKey();
  void Run(const unsigned char* src, unsigned char* dst, size_t len, bool encipher) const;
  void Blocks(const unsigned char* src, unsigned char* dst, size_t blocks, bool encipher) const;

  int rounds_;
  bool networkOrder_;
  unsigned char key_[16];
  uint32_t words_[4];  // k0..k3 of the key, read in the cipher's byte order once
};

// For tests only: false makes every cipher use the plain C++ path even where the
// processor has vector lanes, so that both paths can be checked on one machine.
void SetTeaVectorPathForTest(bool enabled);
