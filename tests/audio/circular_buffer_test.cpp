#include "audio/circular_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

int Write(CircularBuffer& ring, const std::string& s) { return ring.Write(s.data(), static_cast<int>(s.size())); }

std::string Read(CircularBuffer& ring, int len) {
  std::string out(static_cast<size_t>(len), '\0');
  out.resize(static_cast<size_t>(ring.Read(out.data(), len)));
  return out;
}

}  // namespace

TEST(CircularBuffer, WriteWrapsAroundTheEnd) {
  CircularBuffer ring(10);
  EXPECT_EQ(Write(ring, "abcdef"), 6);
  EXPECT_EQ(Read(ring, 4), "abcd");
  EXPECT_EQ(Write(ring, "ghijkl"), 6);  // 4 bytes to the end, 2 from the start
  EXPECT_EQ(ring.GetUsed(), 8);
  EXPECT_EQ(ring.GetFree(), 2);
  EXPECT_EQ(Read(ring, 8), "efghijkl");
  EXPECT_EQ(ring.GetUsed(), 0);
}

TEST(CircularBuffer, FullRingDropsTheOldestBytes) {
  CircularBuffer ring(10);
  Write(ring, "0123456789");
  EXPECT_EQ(ring.GetUsed(), 10);
  EXPECT_EQ(ring.GetFree(), 0);
  EXPECT_EQ(Write(ring, "abc"), 3);
  EXPECT_EQ(ring.GetUsed(), 10);
  EXPECT_EQ(Read(ring, 10), "3456789abc");
}

TEST(CircularBuffer, WritingExactlyTheFreeSpaceFillsTheRing) {
  CircularBuffer ring(10);
  Write(ring, "abc");
  Read(ring, 2);
  EXPECT_EQ(Write(ring, "defghijkl"), 9);
  EXPECT_EQ(ring.GetUsed(), 10);
  EXPECT_EQ(Read(ring, 100), "cdefghijkl") << "a read larger than the content gives the content";
  EXPECT_EQ(ring.GetUsed(), 0);
  EXPECT_EQ(Read(ring, 5), "");
}

TEST(CircularBuffer, WriteEndingAtTheEndThenOverflowing) {
  CircularBuffer ring(10);
  Write(ring, "01234");
  Read(ring, 3);
  Write(ring, "56789");  // ends exactly at the end of the storage
  Write(ring, "abcdefgh");
  EXPECT_EQ(Read(ring, 10), "89abcdefgh");
}

// Of a write larger than the ring only the newest bytes stay; nothing is written
// past the storage (AddressSanitizer watches the copy).
TEST(CircularBuffer, WriteLargerThanTheRingKeepsTheNewestBytes) {
  for (int before : {0, 3, 7}) {
    SCOPED_TRACE(before);
    CircularBuffer ring(10);
    Write(ring, std::string(static_cast<size_t>(before), '.'));
    Read(ring, before > 1 ? before - 1 : 0);
    EXPECT_EQ(Write(ring, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 26);
    EXPECT_EQ(ring.GetUsed(), 10);
    EXPECT_EQ(Read(ring, 26), "QRSTUVWXYZ");
    Write(ring, "12");
    EXPECT_EQ(Read(ring, 26), "12");
  }
}

TEST(CircularBuffer, RingWithoutStorageAndResize) {
  CircularBuffer ring;
  EXPECT_EQ(Write(ring, "abc"), 0) << "no storage: nothing is kept";
  EXPECT_EQ(ring.GetUsed(), 0);
  EXPECT_EQ(ring.GetFree(), 0);
  EXPECT_EQ(Read(ring, 3), "");
  EXPECT_EQ(ring.Write("x", 0), 0);
  EXPECT_EQ(ring.Write("x", -5), 0);

  EXPECT_EQ(ring.Resize(8), 0);
  Write(ring, "abcdef");
  Read(ring, 1);
  // The old bytes do not survive new storage: the ring starts empty, its positions
  // within the new size.
  ring.Resize(4);
  EXPECT_EQ(ring.GetUsed(), 0);
  Write(ring, "wxyz!");
  EXPECT_EQ(Read(ring, 4), "xyz!");

  Write(ring, "ab");
  ring.Reset();
  EXPECT_EQ(ring.GetUsed(), 0);
  EXPECT_EQ(ring.GetFree(), 4);
}

TEST(CircularBuffer, ChunkReadWaitsForAWholeChunk) {
  CircularBuffer ring(40400);
  std::vector<char> in(kCircularBufferChunkBytes + 10), out(kCircularBufferChunkBytes);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<char>(i * 7);
  ring.Write(in.data(), kCircularBufferChunkBytes - 1);
  EXPECT_EQ(CircularBufferReadChunk(&ring, out.data()), 0);
  ring.Write(in.data() + kCircularBufferChunkBytes - 1, 11);
  EXPECT_EQ(CircularBufferReadChunk(&ring, out.data()), kCircularBufferChunkBytes);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
  EXPECT_EQ(ring.GetUsed(), 10);
}

// A writer that never outruns the reader (it waits for room) loses nothing, and the
// reader sees every byte in order.
TEST(CircularBufferThreads, WriterAndReaderLoseAndCorruptNothing) {
  CircularBuffer ring(4093);
  constexpr int64_t kTotal = 8 << 20;
  auto byteAt = [](int64_t i) { return static_cast<uint8_t>((i * 131) ^ (i >> 9)); };

  std::thread writer([&] {
    std::vector<uint8_t> chunk(1000);
    int64_t sent = 0;
    for (int turn = 0; sent < kTotal; ++turn) {
      const int len = static_cast<int>(std::min<int64_t>(1 + (turn * 37) % 997, kTotal - sent));
      while (ring.GetFree() < len) std::this_thread::yield();
      for (int i = 0; i < len; ++i) chunk[i] = byteAt(sent + i);
      EXPECT_EQ(ring.Write(chunk.data(), len), len);
      sent += len;
    }
  });

  std::vector<uint8_t> buf(1500);
  int64_t received = 0, wrong = 0;
  for (int turn = 0; received < kTotal; ++turn) {
    const int used = ring.GetUsed();
    const int n = ring.Read(buf.data(), 1 + (turn * 53) % 1499);
    EXPECT_GE(n, std::min(used, 1 + (turn * 53) % 1499)) << "the sole reader finds at least what it was told";
    for (int i = 0; i < n; ++i) wrong += buf[i] != byteAt(received + i);
    received += n;
    if (n == 0) std::this_thread::yield();
  }
  writer.join();
  EXPECT_EQ(received, kTotal);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ring.GetUsed(), 0);
}
