/*
 * Enciphers and deciphers 8-byte blocks with the TEA round function under a 16-byte key. The
 * public calls end in Blocks, which turns direction and byte order into template arguments, so the
 * round loops carry no run-time tests for them. AnyBlocks gives groups of eight to AVX2 where it
 * can and the rest to the portable code. The payload and word-array calls pass through Run first,
 * which deals with overlapping buffers and the bytes beyond the last whole block. The key words
 * are derived from the key bytes, so whatever sets the key or the byte order must call PrepareKey
 * afterwards.
 */
#include "net/tea_cipher.h"

#include <atomic>
#include <cstring>

#include "common/wipe.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define MC_TEA_AVX2 1
#include <immintrin.h>
#endif

// Blocks are independent, so several pass the rounds side by side: four interleaved
// in plain C++ everywhere, eight in the lanes of AVX2 registers where the processor
// has them. Every path gives the same bytes as one block at a time.

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

template <bool Swap>
uint32_t LoadWord(const unsigned char* p) {
  uint32_t v;
  // memcpy lets p have any alignment; payload buffers need not start on a 4-byte boundary.
  std::memcpy(&v, p, 4);
  return Swap ? Swap32(v) : v;
}

template <bool Swap>
void StoreWord(unsigned char* p, uint32_t v) {
  if (Swap) v = Swap32(v);
  std::memcpy(p, &v, 4);
}

// The sum that enciphering ends with, modulo 2^32, from which deciphering counts down: 32 rounds
// give 0xC6EF3720. Zero or negative rounds give 0, matching loops that then do not run.
uint32_t DecipherStart(int rounds) { return kDelta * static_cast<uint32_t>(rounds > 0 ? rounds : 0); }

// `Lanes` consecutive blocks from src to dst (which may be the same bytes).
template <int Lanes, bool Encipher, bool Swap>
void CipherLanes(const unsigned char* src, unsigned char* dst, const uint32_t k[4], int rounds) {
  uint32_t y[Lanes], z[Lanes];
  // All lanes are loaded before any is stored, which is what allows src and dst to be the same
  // bytes.
  for (int j = 0; j < Lanes; ++j) {
    y[j] = LoadWord<Swap>(src + 8 * j);
    z[j] = LoadWord<Swap>(src + 8 * j + 4);
  }
  const uint32_t k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
  if (Encipher) {
    uint32_t sum = 0;
    for (int n = 0; n < rounds; ++n) {
      sum += kDelta;
      for (int j = 0; j < Lanes; ++j) y[j] += ((z[j] << 4) + k0) ^ (z[j] + sum) ^ ((z[j] >> 5) + k1);
      // z is mixed with the y just updated, so the two steps cannot trade places or be merged into
      // one loop body that reads the old y.
      for (int j = 0; j < Lanes; ++j) z[j] += ((y[j] << 4) + k2) ^ (y[j] + sum) ^ ((y[j] >> 5) + k3);
    }
  } else {
    uint32_t sum = DecipherStart(rounds);
    for (int n = 0; n < rounds; ++n) {
      // Undoes the encipher round backwards: z first, while y still has the value that z was mixed
      // with, then y, and only then does the sum step down.
      for (int j = 0; j < Lanes; ++j) z[j] -= ((y[j] << 4) + k2) ^ (y[j] + sum) ^ ((y[j] >> 5) + k3);
      for (int j = 0; j < Lanes; ++j) y[j] -= ((z[j] << 4) + k0) ^ (z[j] + sum) ^ ((z[j] >> 5) + k1);
      sum -= kDelta;
    }
  }
  for (int j = 0; j < Lanes; ++j) {
    StoreWord<Swap>(dst + 8 * j, y[j]);
    StoreWord<Swap>(dst + 8 * j + 4, z[j]);
  }
}

template <bool Encipher, bool Swap>
void PortableBlocks(const unsigned char* src, unsigned char* dst, size_t blocks, const uint32_t k[4], int rounds) {
  size_t i = 0;
  // Eleven blocks pass as two groups of four and three single ones.
  for (; i + 4 <= blocks; i += 4) CipherLanes<4, Encipher, Swap>(src + 8 * i, dst + 8 * i, k, rounds);
  for (; i < blocks; ++i) CipherLanes<1, Encipher, Swap>(src + 8 * i, dst + 8 * i, k, rounds);
}

#ifdef MC_TEA_AVX2

// Relaxed access is enough for this switch: both paths give the same bytes, and no other data is
// published through it.
std::atomic<bool> g_vectorPath{true};

bool UseAvx2() {
  // The processor is asked once; the switch is read on each call, so a test can change paths at
  // run time.
  static const bool have = __builtin_cpu_supports("avx2");
  return have && g_vectorPath.load(std::memory_order_relaxed);
}

// Compiles just the marked functions for AVX2, so the rest of the file still runs on processors
// without it. They may be called only after UseAvx2 has said yes.
#define MC_AVX2 __attribute__((target("avx2")))

// The round function F(v) = ((v << 4) + ka) ^ (v + sum) ^ ((v >> 5) + kb) on eight lanes.
MC_AVX2 inline __m256i RoundF(__m256i v, __m256i ka, __m256i kb, __m256i sum) {
  const __m256i a = _mm256_add_epi32(_mm256_slli_epi32(v, 4), ka);
  const __m256i b = _mm256_add_epi32(v, sum);
  const __m256i c = _mm256_add_epi32(_mm256_srli_epi32(v, 5), kb);
  return _mm256_xor_si256(_mm256_xor_si256(a, b), c);
}

// Eight blocks at a time; returns how many blocks it did (a multiple of eight).
template <bool Encipher, bool Swap>
MC_AVX2 size_t Avx2Blocks(const unsigned char* src, unsigned char* dst, size_t blocks, const uint32_t k[4],
                          int rounds) {
  // The byte shuffle works within each 128-bit half on its own, hence the same pattern twice.
  const __m256i byteSwap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                            3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);  // y y y y z z z z
  const __m256i merge = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);  // y z y z y z y z
  const __m256i k0 = _mm256_set1_epi32(static_cast<int>(k[0])), k1 = _mm256_set1_epi32(static_cast<int>(k[1]));
  const __m256i k2 = _mm256_set1_epi32(static_cast<int>(k[2])), k3 = _mm256_set1_epi32(static_cast<int>(k[3]));
  size_t i = 0;
  for (; i + 8 <= blocks; i += 8) {
    // a takes blocks 0-3 and b blocks 4-7, both read before anything is stored, so working in
    // place holds here too. The loads and stores are the unaligned kind.
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 8 * i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 8 * i + 32));
    if (Swap) a = _mm256_shuffle_epi8(a, byteSwap), b = _mm256_shuffle_epi8(b, byteSwap);
    // Turns y0 z0 y1 z1 y2 z2 y3 z3 into y0 y1 y2 y3 z0 z1 z2 z3. The low halves of a and b then
    // join to all eight y, the high halves to all eight z.
    a = _mm256_permutevar8x32_epi32(a, split);
    b = _mm256_permutevar8x32_epi32(b, split);
    __m256i y = _mm256_permute2x128_si256(a, b, 0x20);  // y of blocks 0-7
    __m256i z = _mm256_permute2x128_si256(a, b, 0x31);  // z of blocks 0-7
    if (Encipher) {
      uint32_t sum = 0;
      for (int n = 0; n < rounds; ++n) {
        sum += kDelta;
        const __m256i s = _mm256_set1_epi32(static_cast<int>(sum));
        y = _mm256_add_epi32(y, RoundF(z, k0, k1, s));
        z = _mm256_add_epi32(z, RoundF(y, k2, k3, s));
      }
    } else {
      uint32_t sum = DecipherStart(rounds);
      for (int n = 0; n < rounds; ++n) {
        const __m256i s = _mm256_set1_epi32(static_cast<int>(sum));
        z = _mm256_sub_epi32(z, RoundF(y, k2, k3, s));
        y = _mm256_sub_epi32(y, RoundF(z, k0, k1, s));
        sum -= kDelta;
      }
    }
    // The way back: the low halves of y and z give y0-y3 z0-z3, which merge interleaves to y0 z0
    // y1 z1 and so on; the high halves give blocks 4-7.
    a = _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(y, z, 0x20), merge);
    b = _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(y, z, 0x31), merge);
    if (Swap) a = _mm256_shuffle_epi8(a, byteSwap), b = _mm256_shuffle_epi8(b, byteSwap);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8 * i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8 * i + 32), b);
  }
  return i;
}

#undef MC_AVX2

#endif  // MC_TEA_AVX2

template <bool Encipher, bool Swap>
void AnyBlocks(const unsigned char* src, unsigned char* dst, size_t blocks, const uint32_t k[4], int rounds) {
  size_t done = 0;
#ifdef MC_TEA_AVX2
  if (blocks >= 8 && UseAvx2()) done = Avx2Blocks<Encipher, Swap>(src, dst, blocks, k, rounds);
#endif
  // Finishes what the vector path left, or does everything when it did not run. Of 21 blocks AVX2
  // takes 16, then come one group of four and one single block.
  PortableBlocks<Encipher, Swap>(src + 8 * done, dst + 8 * done, blocks - done, k, rounds);
}

}  // namespace

void SetTeaVectorPathForTest(bool enabled) {
#ifdef MC_TEA_AVX2
  g_vectorPath.store(enabled, std::memory_order_relaxed);
#else
  (void)enabled;
#endif
}

TeaCipher::TeaCipher(const char* key, int rounds, bool networkOrder)
    : rounds_(rounds), networkOrder_(networkOrder) {
  // A non-null key must have the full size of key_ readable; it is copied as raw bytes, and a zero
  // byte does not end it.
  if (key)
    std::memcpy(key_, key, sizeof key_);
  else
    std::memset(key_, 0, sizeof key_);
  PrepareKey();
}

TeaCipher::TeaCipher(const TeaCipher& other)
    : rounds_(other.rounds_), networkOrder_(other.networkOrder_) {
  std::memcpy(key_, other.key_, sizeof key_);
  PrepareKey();
}

TeaCipher& TeaCipher::operator=(const TeaCipher& other) {
  if (this != &other) {
    rounds_ = other.rounds_;
    networkOrder_ = other.networkOrder_;
    std::memcpy(key_, other.key_, sizeof key_);
    PrepareKey();
  }
  return *this;
}

TeaCipher::~TeaCipher() {
  // The key is the one thing this object holds that must not linger in freed memory.
  WipeBytes(key_, sizeof key_);
  WipeBytes(words_, sizeof words_);
}

void TeaCipher::PrepareKey() {
  // Key words are read in the same byte order as the data words. Doing it here once spares each
  // call the conversion.
  for (int i = 0; i < 4; ++i)
    words_[i] = networkOrder_ ? LoadWord<true>(key_ + 4 * i) : LoadWord<false>(key_ + 4 * i);
}

uint32_t TeaCipher::ToHostOrder(uint32_t word) const {
  // The library runs on little-endian machines only (x86, x86_64).
  return networkOrder_ ? Swap32(word) : word;
}

// The only place where the run-time flags pick one of the four template versions. It expects src
// and dst to be identical or not to overlap at all.
void TeaCipher::Blocks(const unsigned char* src, unsigned char* dst, size_t blocks, bool encipher) const {
  if (encipher) {
    if (networkOrder_)
      AnyBlocks<true, true>(src, dst, blocks, words_, rounds_);
    else
      AnyBlocks<true, false>(src, dst, blocks, words_, rounds_);
  } else {
    if (networkOrder_)
      AnyBlocks<false, true>(src, dst, blocks, words_, rounds_);
    else
      AnyBlocks<false, false>(src, dst, blocks, words_, rounds_);
  }
}

void TeaCipher::Encipher(const int* in, int* out) const {
  Blocks(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(out), 1, true);
}

void TeaCipher::Decipher(const int* in, int* out) const {
  Blocks(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(out), 1, false);
}

void TeaCipher::Encrypt(const int* in, int* out, int words) const {
  // Fewer than two words make no block, and negative counts stop here before the cast to size_t.
  // An odd last word is neither read nor written: 7 words process 24 bytes.
  if (words < 2) return;
  Run(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(out),
      static_cast<size_t>(words / 2) * 8, true);
}

void TeaCipher::Decrypt(const int* in, int* out, int words) const {
  if (words < 2) return;
  Run(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(out),
      static_cast<size_t>(words / 2) * 8, false);
}

void TeaCipher::Run(const unsigned char* src, unsigned char* dst, size_t len, bool encipher) const {
  // Blocks go straight from src to dst. Ranges that overlap without being the same
  // would let a group of blocks overwrite input not read yet: those move first.
  const uintptr_t from = reinterpret_cast<uintptr_t>(src), to = reinterpret_cast<uintptr_t>(dst);
  if (from != to && from < to + len && to < from + len) {
    std::memmove(dst, src, len);
    // From here on the work is in place, and the move has already brought the tail along.
    src = dst;
  }
  const size_t whole = len / 8 * 8;
  Blocks(src, dst, len / 8, encipher);
  // A tail shorter than a block is passed through unchanged: 20 bytes give two ciphered blocks and
  // 4 copied bytes. The output therefore has the length of the input, and decoding with the same
  // length restores it.
  if (src != dst) std::memcpy(dst + whole, src + whole, len - whole);
}

void TeaCipher::EncodePayload(const unsigned char* src, unsigned char* dst, size_t len) const {
  Run(src, dst, len, true);
}

void TeaCipher::DecodePayload(const unsigned char* src, unsigned char* dst, size_t len) const {
  Run(src, dst, len, false);
}
