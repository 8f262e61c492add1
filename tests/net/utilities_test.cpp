#include "net/utilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

std::atomic<int64_t> g_fakeUs{0};
int64_t FakeUs() { return g_fakeUs.load(); }

class UtilityClocks : public testing::Test {
 protected:
  void SetUp() override {
    g_fakeUs = 987'654'321'000;
    platform::SetClockSourceForTest(&FakeUs);
  }
  void TearDown() override { platform::SetClockSourceForTest(nullptr); }
  void Advance(int64_t ms) { g_fakeUs += ms * 1000; }
};

TEST_F(UtilityClocks, ClocksFollowTheMonotonicClock) {
  const uint64_t ms = GetClockMs();
  const int64_t us = GetElapsedUs();
  Advance(1500);
  EXPECT_EQ(GetClockMs() - ms, 1500u);
  EXPECT_EQ(GetElapsedUs() - us, 1500 * 1000);
  // Far past the 32-bit millisecond range: no wrap.
  Advance(int64_t{1} << 33);
  EXPECT_EQ(GetClockMs() - ms, 1500u + (uint64_t{1} << 33));
}

TEST_F(UtilityClocks, InitClockCountsFromTheCalendarOnce) {
  const int64_t before = platform::CalendarSeconds() * 1000;
  const int first = InitClock();
  const int64_t after = platform::CalendarSeconds() * 1000;
  // The calendar milliseconds are whole seconds: the low 32 bits of one of the two readings.
  EXPECT_TRUE(first == static_cast<int>(static_cast<uint32_t>(before)) ||
              first == static_cast<int>(static_cast<uint32_t>(after)));
  const uint64_t now = GetClockMs();
  EXPECT_GE(now, static_cast<uint64_t>(before));
  EXPECT_LE(now, static_cast<uint64_t>(after));
  EXPECT_EQ(GetElapsedUs(), 0);

  Advance(250);
  EXPECT_EQ(InitClock(), 1);
  EXPECT_EQ(GetClockMs() - now, 250u) << "a second call changes nothing";
  EXPECT_EQ(GetElapsedUs(), 250 * 1000);
}

TEST(Utilities, SwapBytes64) {
  EXPECT_EQ(SwapBytes64(0x0102030405060708u), 0x0807060504030201u);
  EXPECT_EQ(ByteSwap64(0x0102030405060708u), 0x0807060504030201u);
  EXPECT_EQ(SwapBytes64(SwapBytes64(0xDEADBEEF00C0FFEEu)), 0xDEADBEEF00C0FFEEu);
}

TEST(Utilities, MsToNtpTime) {
  const struct {
    int64_t ms;
    uint32_t seconds;
    uint32_t fraction;
  } cases[] = {
      {1500, 1, 2147483648u},
      {0, 0, 0},
      {999, 0, 4290672328u},  // 999 * 2^32 / 1000, truncated
      {4294967295000, 4294967295u, 0},
  };
  for (const auto& c : cases) {
    const uint64_t ntp = MsToNtpTime(c.ms);
    EXPECT_EQ(ntp >> 32, c.seconds) << c.ms;
    EXPECT_EQ(static_cast<uint32_t>(ntp), c.fraction) << c.ms;
  }
}

TEST(Utilities, HexDigitsAndValues) {
  EXPECT_EQ(HexDigit(0), '0');
  EXPECT_EQ(HexDigit(9), '9');
  EXPECT_EQ(HexDigit(10), 'A');
  EXPECT_EQ(HexDigit(15), 'F');
  const struct {
    int c;
    int value;
  } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'a', 10}, {'f', 15}, {'Z', 35}, {'z', 35},
               {' ', 0}, {'-', 0}, {0xB4, 0}, {-1, 0}, {1000, 0}};
  for (const auto& c : cases) EXPECT_EQ(HexValue(c.c), c.value) << c.c;
}

TEST(Utilities, BytesToHex) {
  const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
  EXPECT_EQ(BytesToHex(bytes, 2), "0A FF");
  EXPECT_EQ(BytesToHex(bytes, 3), "0A FF 00");
  EXPECT_EQ(BytesToHex(bytes, 1), "0A");
  EXPECT_EQ(BytesToHex(bytes, 0), "");
  EXPECT_EQ(BytesToHex(nullptr, 4), "");
}

TEST(Utilities, HexToBytes) {
  const struct {
    const char* hex;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"0A FF", {0x0A, 0xFF}},
      {"a", {0xA0}},
      {"", {}},
      {"0A ", {0x0A}},             // nothing after the last blank: no token
      {"0A  FF", {0x0A, 0x00, 0xFF}},  // two blanks: an empty token
      {" 1", {0x00, 0x10}},
      {"123 4", {0x12, 0x40}},     // only the first two characters count
      {"zz", {static_cast<unsigned char>(35 * 16 + 35)}},
  };
  for (const auto& c : cases) {
    unsigned char out[8] = {};
    ASSERT_EQ(HexToBytes(c.hex, out, sizeof out), static_cast<int>(c.bytes.size())) << c.hex;
    EXPECT_EQ(std::vector<unsigned char>(out, out + c.bytes.size()), c.bytes) << c.hex;
  }
}

TEST(Utilities, HexToBytesNeverWritesPastItsOutput) {
  unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(HexToBytes("01 02 03 04 05", out, 2), 5) << "the count tells that the output was cut";
  EXPECT_EQ(out[0], 0x01);
  EXPECT_EQ(out[1], 0x02);
  EXPECT_EQ(out[2], 0xEE);
  EXPECT_EQ(HexToBytes("01 02", nullptr, 0), 2);
}

class MakeDirsTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("mc_makedirs_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directory(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(MakeDirsTest, CreatesEveryDirectoryAndWritesSlashes) {
  std::string path = root_.string() + "/a\\b/c";
  EXPECT_EQ(MakeDirs(path.data()), 0);
  EXPECT_EQ(path, root_.string() + "/a/b/c");
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "a" / "b" / "c"));

  // Again: everything exists already, nothing is created.
  std::string again = root_.string() + "/a/b/c/";
  EXPECT_EQ(MakeDirs(again.data()), 0);
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root_),
                          std::filesystem::recursive_directory_iterator()),
            3);
}

TEST_F(MakeDirsTest, FailsWhereAFileStands) {
  std::ofstream(root_ / "file") << "x";
  std::string path = root_.string() + "/file/sub";
  EXPECT_EQ(MakeDirs(path.data()), -1);
  EXPECT_EQ(MakeDir((root_ / "file").c_str()), -1);
  EXPECT_EQ(MakeDir(root_.c_str()), 0);
  EXPECT_EQ(MakeDirs(nullptr), -1);
  EXPECT_EQ(MakeDir(nullptr), -1);
  char empty[] = "";
  EXPECT_EQ(MakeDirs(empty), -1);
}

}  // namespace
