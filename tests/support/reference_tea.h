// TEA written out on bytes, independent of the library's cipher: each whole 8-byte block
// is two big-endian words y, z; the key is four big-endian words of the 16-byte key text;
// the bytes after the last whole block stay as they are.
#pragma once

#include <cstdint>
#include <string>

namespace reftea {

inline uint32_t Be(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

inline std::string Encipher(const std::string& payload, const std::string& key, int rounds = 16) {
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const uint32_t k0 = Be(k), k1 = Be(k + 4), k2 = Be(k + 8), k3 = Be(k + 12);
  std::string out = payload;
  for (size_t off = 0; off + 8 <= out.size(); off += 8) {
    auto* b = reinterpret_cast<unsigned char*>(&out[off]);
    uint32_t y = Be(b), z = Be(b + 4), sum = 0;
    for (int r = 0; r < rounds; ++r) {
      sum += 0x9E3779B9u;
      y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
      z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    }
    for (int i = 0; i < 4; ++i) {
      b[i] = static_cast<unsigned char>(y >> (24 - 8 * i));
      b[4 + i] = static_cast<unsigned char>(z >> (24 - 8 * i));
    }
  }
  return out;
}

}  // namespace reftea
