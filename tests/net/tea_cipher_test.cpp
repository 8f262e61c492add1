/*
 * Compares TeaCipher with a simple TEA written here that handles one block at a time.
 * ReferencePayload loads the key and each 8-byte block as two words in the chosen byte order, runs
 * the rounds in the chosen direction and stores the words back, leaving the bytes after the last
 * whole block unchanged. The tests vary length, rounds, byte order and the placement of the
 * buffers, and one uses a single cipher from two threads. The switch for the vector path belongs
 * to no cipher object, so a test that changes it must set it back.
 */
#include "net/tea_cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

// An independent reference: TEA on two host-order words, written from the published algorithm.
void ReferenceEncipher(uint32_t v[2], const uint32_t k[4], int rounds) {
  // The words are unsigned, so additions and left shifts wrap modulo 2^32, as TEA requires. With 0
  // rounds the block comes back unchanged.
  uint32_t y = v[0], z = v[1], sum = 0;
  for (int i = 0; i < rounds; ++i) {
    sum += 0x9E3779B9u;
    y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    // This half uses the y just computed, not the old one, so the two lines cannot be swapped.
    z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
  }
  v[0] = y;
  v[1] = z;
}

uint32_t BigEndianWord(const unsigned char* p) {
  // Each byte is widened before the shift: a byte of 128 or more would otherwise be shifted into
  // the sign bit of an int. The bytes 01 02 03 04 give 0x01020304.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndianWord(unsigned char* p, uint32_t v) {
  p[0] = v >> 24;
  p[1] = v >> 16;
  p[2] = v >> 8;
  p[3] = v;
}

void ReferenceDecipher(uint32_t v[2], const uint32_t k[4], int rounds) {
  // Deciphering starts from the sum that the last enciphering round used: for 16 rounds 0x9E3779B9
  // * 16, which wraps to 0xE3779B90.
  uint32_t y = v[0], z = v[1], sum = 0x9E3779B9u * static_cast<uint32_t>(rounds);
  for (int i = 0; i < rounds; ++i) {
    // The steps are undone backwards: z was changed last, with the final y, so it is restored
    // first, and the sum goes down only after both halves.
    z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    sum -= 0x9E3779B9u;
  }
  v[0] = y;
  v[1] = z;
}

uint32_t LittleEndianWord(const unsigned char* p) {
  // The same bytes 01 02 03 04 give 0x04030201 here.
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void PutLittleEndianWord(unsigned char* p, uint32_t v) {
  p[0] = v;
  p[1] = v >> 8;
  p[2] = v >> 16;
  p[3] = v >> 24;
}

// What the payload rule gives for a payload, computed with the reference routine one
// block at a time.
std::vector<unsigned char> ReferencePayload(const std::vector<unsigned char>& in, const char* key,
                                            bool networkOrder = true, bool encipher = true, int rounds = 16) {
  const auto load = networkOrder ? BigEndianWord : LittleEndianWord;
  const auto store = networkOrder ? PutBigEndianWord : PutLittleEndianWord;
  uint32_t k[4];
  // The key is read in the same byte order as the data, and 16 bytes are read whatever its length,
  // so a shorter key must not be passed.
  for (int i = 0; i < 4; ++i) k[i] = load(reinterpret_cast<const unsigned char*>(key) + 4 * i);
  std::vector<unsigned char> out = in;
  // Written as a sum because off and size are unsigned: size() - 8 would wrap for a payload
  // shorter than one block. For 13 bytes only offset 0 passes, and the last 5 bytes stay as
  // copied.
  for (size_t off = 0; off + 8 <= out.size(); off += 8) {
    uint32_t v[2] = {load(&out[off]), load(&out[off + 4])};
    (encipher ? ReferenceEncipher : ReferenceDecipher)(v, k, rounds);
    store(&out[off], v[0]);
    store(&out[off + 4], v[1]);
  }
  return out;
}

std::vector<unsigned char> Bytes(size_t n) {
  std::vector<unsigned char> v(n);
  // The factor 37 is odd, so the values repeat only after 256 bytes and neighbouring blocks
  // differ. A block that is skipped or swapped therefore shows.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 37 + 11);
  return v;
}

const char kKey[] = MC_TEST_CIPHER_KEY;

}  // namespace

TEST(TeaCipher, ClassicAllZeroVectorWith32RoundsInMachineOrder) {
  TeaCipher tea(nullptr, 32, false);
  int block[2] = {0, 0};
  tea.Encrypt(block, block, 2);
  // The expected words are constants, so an error shared by the cipher and the reference above
  // would still be found here.
  EXPECT_EQ(static_cast<uint32_t>(block[0]), 0x41EA3A0Au);
  EXPECT_EQ(static_cast<uint32_t>(block[1]), 0x94BAA940u);
  tea.Decrypt(block, block, 2);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 0);
}

TEST(TeaCipher, SixteenRoundsBigEndianMatchesReference) {
  TeaCipher tea(kKey, 16, true);
  // The lengths cover no whole block (0, 1, 7), exact blocks (8, 16, 64) and blocks with a tail:
  // 1001 bytes are 125 blocks and 1 byte.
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
    // The changed part is the length rounded down to a multiple of 8: 23 bytes give 16, with a
    // tail of 7.
    size_t len, changedPrefix;
  } cases[] = {{5, 0}, {7, 0}, {13, 8}, {16, 16}, {23, 16}};
  for (const Case& c : cases) {
    std::vector<unsigned char> plain = Bytes(c.len), out(c.len);
    tea.EncodePayload(plain.data(), out.data(), c.len);
    EXPECT_TRUE(std::equal(out.begin() + c.changedPrefix, out.end(), plain.begin() + c.changedPrefix))
        << "tail of " << c.len;
    // With nothing to change the comparison would cover zero bytes, find them equal and fail the
    // test.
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
  // The separate buffer is filled first, because the next call overwrites its own input.
  tea.EncodePayload(a.data(), separate.data(), a.size());
  tea.EncodePayload(a.data(), a.data(), a.size());
  EXPECT_EQ(a, separate);
}

TEST(TeaCipher, WordCountRules) {
  TeaCipher tea(kKey, 16, true);
  // The count is in words, not bytes, and two words make a block: 0 or 1 change nothing, 3 change
  // the first two.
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

// Blocks pass the cipher several at a time (in vector lanes where the processor has
// them, interleaved otherwise): every length, byte order, direction and buffer
// arrangement gives the bytes of one block at a time.
TEST(TeaCipher, EveryPathGivesTheBytesOfOneBlockAtATime) {
  struct Restore {
    // A failed ASSERT leaves the test at once; the destructor still runs, so later tests do not
    // inherit the switched-off vector path.
    ~Restore() { SetTeaVectorPathForTest(true); }
  } restore;
  for (bool vectorPath : {true, false}) {
    SetTeaVectorPathForTest(vectorPath);
    for (bool networkOrder : {true, false}) {
      for (int rounds : {16, 32, 1}) {
        const TeaCipher tea(kKey, rounds, networkOrder);
        // The longest payload is 239 bytes, 29 blocks and a tail of 7. Starting from 0, the
        // lengths pass through every number of blocks up to 29 with every tail, so work done on
        // several blocks together also meets each possible remainder.
        for (size_t len = 0; len <= 8 * 8 * 3 + 7 + 8 * 5; ++len) {
          SCOPED_TRACE(testing::Message() << "vector " << vectorPath << ", network order " << networkOrder
                                          << ", rounds " << rounds << ", length " << len);
          const std::vector<unsigned char> plain = Bytes(len);
          const std::vector<unsigned char> enciphered = ReferencePayload(plain, kKey, networkOrder, true, rounds);
          std::vector<unsigned char> out(len, 0xEE);
          tea.EncodePayload(plain.data(), out.data(), len);
          ASSERT_EQ(out, enciphered);
          // The input is the reference's output, not the cipher's, so a mistake in enciphering
          // cannot cancel one in deciphering.
          tea.DecodePayload(enciphered.data(), out.data(), len);
          ASSERT_EQ(out, ReferencePayload(enciphered, kKey, networkOrder, false, rounds));
          ASSERT_EQ(out, plain);
          out = plain;
          tea.EncodePayload(out.data(), out.data(), len);
          ASSERT_EQ(out, enciphered) << "in place";
        }
      }
    }
  }
}

// Source and destination that overlap without being the same: the result is that of
// the payload moved first and then enciphered in place.
TEST(TeaCipher, OverlappingBuffersGiveThePayloadRule) {
  const TeaCipher tea(kKey, 16, true);
  // Some shifts are not multiples of a block, and they go both ways. At +3, storing the first
  // result would overwrite source bytes not read yet.
  for (ptrdiff_t shift : {-13, -3, 3, 8, 17}) {
    SCOPED_TRACE(shift);
    const size_t len = 200;
    // The 40 spare bytes hold every shift: the source starts at 20, so the output starts no lower
    // than 7 and ends no higher than 237.
    std::vector<unsigned char> buffer(len + 40);
    const std::vector<unsigned char> plain = Bytes(len);
    unsigned char* src = buffer.data() + 20;
    std::copy(plain.begin(), plain.end(), src);
    tea.EncodePayload(src, src + shift, len);
    EXPECT_EQ(std::vector<unsigned char>(src + shift, src + shift + len), ReferencePayload(plain, kKey));
  }
}

// The run thread deciphers a large frame while a host thread enciphers small payloads
// on the same cipher: the host's payloads do not wait for the frame to end.
TEST(TeaCipherConcurrent, SmallEnciphersFinishWhileALargeDecipherRuns) {
  const TeaCipher tea(kKey, 16, true);
  const std::vector<unsigned char> big = Bytes(size_t{32} << 20);
  std::vector<unsigned char> bigOut(big.size());
  std::promise<void> started;
  std::atomic<bool> finished{false};
  std::thread run([&] {
    // This signals that the thread is running, just before the long call, so the small payloads
    // are not counted against a thread that has not begun.
    started.set_value();
    tea.DecodePayload(big.data(), bigOut.data(), big.size());
    finished = true;
  });
  started.get_future().wait();

  const std::vector<unsigned char> plain = Bytes(64);
  const std::vector<unsigned char> expected = ReferencePayload(plain, kKey);
  int doneDuringDecipher = 0, wrong = 0;
  while (!finished && doneDuringDecipher < 20) {
    std::vector<unsigned char> out(64);
    tea.EncodePayload(plain.data(), out.data(), out.size());
    if (out != expected) ++wrong;
    // The flag is read again after the encipher, so a payload counts only if it finished while the
    // frame was still being deciphered.
    if (!finished) ++doneDuringDecipher;
  }
  // The large output may be read only after the join.
  run.join();
  EXPECT_EQ(wrong, 0);
  // A cipher that held one lock over a whole payload would let at most one small
  // payload through before the frame's end.
  EXPECT_EQ(doneDuringDecipher, 20);
  // Blocks do not depend on each other, so the first 4096 bytes, 512 blocks, can be checked alone
  // without running the slow reference over all 32 MiB.
  EXPECT_EQ(std::vector<unsigned char>(bigOut.begin(), bigOut.begin() + 4096),
            ReferencePayload(std::vector<unsigned char>(big.begin(), big.begin() + 4096), kKey, true, false));
}
