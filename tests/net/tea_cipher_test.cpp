#include "net/tea_cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An independent reference: TEA on two host-order words, written from the published algorithm.
void ReferenceEncipher(uint32_t v[2], const uint32_t k[4], int rounds) {
  uint32_t y = v[0], z = v[1], sum = 0;
  for (int i = 0; i < rounds; ++i) {
    sum += 0x9E3779B9u;
    y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
  }
  v[0] = y;
  v[1] = z;
}

uint32_t BigEndianWord(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndianWord(unsigned char* p, uint32_t v) {
  p[0] = v >> 24;
  p[1] = v >> 16;
  p[2] = v >> 8;
  p[3] = v;
}

// What the payload rule gives for a payload, computed with the reference routine.
std::vector<unsigned char> ReferencePayload(const std::vector<unsigned char>& in, const char* key) {
  uint32_t k[4];
  for (int i = 0; i < 4; ++i) k[i] = BigEndianWord(reinterpret_cast<const unsigned char*>(key) + 4 * i);
  std::vector<unsigned char> out = in;
  for (size_t off = 0; off + 8 <= out.size(); off += 8) {
    uint32_t v[2] = {BigEndianWord(&out[off]), BigEndianWord(&out[off + 4])};
    ReferenceEncipher(v, k, 16);
    PutBigEndianWord(&out[off], v[0]);
    PutBigEndianWord(&out[off + 4], v[1]);
  }
  return out;
}

std::vector<unsigned char> Bytes(size_t n) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 37 + 11);
  return v;
}

const char kKey[] = MC_TEST_CIPHER_KEY;

}  // namespace

TEST(TeaCipher, ClassicAllZeroVectorWith32RoundsInMachineOrder) {
  TeaCipher tea(nullptr, 32, false);
  int block[2] = {0, 0};
  tea.Encrypt(block, block, 2);
  EXPECT_EQ(static_cast<uint32_t>(block[0]), 0x41EA3A0Au);
  EXPECT_EQ(static_cast<uint32_t>(block[1]), 0x94BAA940u);
  tea.Decrypt(block, block, 2);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 0);
}

TEST(TeaCipher, SixteenRoundsBigEndianMatchesReference) {
  TeaCipher tea(kKey, 16, true);
  for (size_t len : {0u, 1u, 7u, 8u, 13u, 16u, 64u, 1001u}) {
    std::vector<unsigned char> plain = Bytes(len);
    std::vector<unsigned char> out(len);
    tea.EncodePayload(plain.data(), out.data(), len);
    EXPECT_EQ(out, ReferencePayload(plain, kKey)) << "length " << len;
  }
}

TEST(TeaCipher, PayloadRuleChangesOnlyWholeBlocks) {
  TeaCipher tea(kKey, 16, true);
  struct Case {
    size_t len, changedPrefix;
  } cases[] = {{5, 0}, {7, 0}, {13, 8}, {16, 16}, {23, 16}};
  for (const Case& c : cases) {
    std::vector<unsigned char> plain = Bytes(c.len), out(c.len);
    tea.EncodePayload(plain.data(), out.data(), c.len);
    EXPECT_TRUE(std::equal(out.begin() + c.changedPrefix, out.end(), plain.begin() + c.changedPrefix))
        << "tail of " << c.len;
    if (c.changedPrefix) {
      EXPECT_NE(0, std::memcmp(out.data(), plain.data(), c.changedPrefix)) << "head of " << c.len;
    }
    std::vector<unsigned char> back(c.len);
    tea.DecodePayload(out.data(), back.data(), c.len);
    EXPECT_EQ(back, plain);
  }
}

TEST(TeaCipher, InPlaceEqualsSeparateBuffers) {
  TeaCipher tea(kKey, 16, true);
  std::vector<unsigned char> a = Bytes(40), separate(40);
  tea.EncodePayload(a.data(), separate.data(), a.size());
  tea.EncodePayload(a.data(), a.data(), a.size());
  EXPECT_EQ(a, separate);
}

TEST(TeaCipher, WordCountRules) {
  TeaCipher tea(kKey, 16, true);
  for (int words : {0, 1, 3}) {
    int data[3] = {1, 2, 3};
    tea.Encrypt(data, data, words);
    if (words < 2) {
      EXPECT_EQ(data[0], 1);
      EXPECT_EQ(data[1], 2);
    } else {
      EXPECT_FALSE(data[0] == 1 && data[1] == 2);
    }
    EXPECT_EQ(data[2], 3) << "an odd last word is never written";
  }
}

TEST(TeaCipher, ByteOrderMattersAndZeroRoundsIsIdentity) {
  TeaCipher big(kKey, 16, true), little(kKey, 16, false), none(kKey, 0, true);
  int block[2] = {0x01020304, 0x05060708};
  int enc[2], wrong[2], same[2];
  big.Encrypt(block, enc, 2);
  little.Decrypt(enc, wrong, 2);
  EXPECT_FALSE(wrong[0] == block[0] && wrong[1] == block[1]);
  none.Encrypt(block, same, 2);
  EXPECT_EQ(same[0], block[0]);
  EXPECT_EQ(same[1], block[1]);
}

TEST(TeaCipher, NullKeyIsSixteenZeroBytes) {
  const char zeros[16] = {};
  TeaCipher a(nullptr, 16, true), b(zeros, 16, true);
  std::vector<unsigned char> p = Bytes(16), x(16), y(16);
  a.EncodePayload(p.data(), x.data(), 16);
  b.EncodePayload(p.data(), y.data(), 16);
  EXPECT_EQ(x, y);
}
