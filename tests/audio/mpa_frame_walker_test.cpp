#include "audio/mpa_frame_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/file_window.h"
#include "audio_test_util.h"
#include "mpg123_oracle.h"

using audio_test::Append;
using audio_test::Bytes;
using audio_test::Frame;
using audio_test::TempDir;

namespace {

struct HeaderCase {
  uint32_t header;
  int version, layer, kbps, rate, frameBytes, durationUs;
};

const HeaderCase kHeaders[] = {
    {0xFFFB90C4, 1, 3, 128, 44100, 417, 26122},   // MPEG-1 Layer III
    {0xFFFB92C4, 1, 3, 128, 44100, 418, 26122},   // padded
    {0xFFFBE2C4, 1, 3, 320, 44100, 1045, 26122},  // 320 kbit/s, padded
    {0xFFFB94C4, 1, 3, 128, 48000, 384, 24000},
    {0xFFFB98C4, 1, 3, 128, 32000, 576, 36000},
    {0xFFF390C4, 2, 3, 80, 22050, 261, 26122},    // MPEG-2 Layer III: 576 samples
    {0xFFE390C4, 25, 3, 80, 11025, 522, 52244},   // MPEG-2.5
    {0xFFE318C4, 25, 3, 8, 8000, 72, 72000},
    {0xFFFDA0C4, 1, 2, 192, 44100, 626, 26122},   // MPEG-1 Layer II
    {0xFFF580C4, 2, 2, 64, 22050, 417, 52244},    // MPEG-2 Layer II: 1152 samples
    {0xFFFF90C4, 1, 1, 288, 44100, 312, 8707},    // MPEG-1 Layer I: 4-byte slots
    {0xFFF794C4, 2, 1, 144, 24000, 288, 16000},   // MPEG-2 Layer I
};

std::vector<uint8_t> HeaderBytes(uint32_t h) {
  return {static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 8),
          static_cast<uint8_t>(h)};
}

// What a walk of the file and its info load found, and the bytes they read.
struct Search {
  int begin = -2;
  size_t frames = 0;
  bool loaded = false;
  MpaFileInfo info{};
  uint64_t bytesRead = 0;
};

// `head`, then `count` frames of 417 bytes.
Bytes FramesBehind(Bytes head, int count) {
  for (int i = 0; i < count; ++i) Append(head, Frame(0xFFFB90C4, 417, i));
  return head;
}

// Walks the file with the five calls the MP3 source uses; the (size, duration) of each frame.
std::vector<std::pair<int, int>> Walk(const std::string& path, int* begin = nullptr) {
  std::vector<std::pair<int, int>> frames;
  const int h = initMPAFile(path.c_str());
  EXPECT_NE(h, 0);
  if (h == 0) return frames;
  getFrameInfo(h, kMpaFrameInfoRewind, nullptr, nullptr, nullptr, nullptr);
  if (begin) *begin = getMPAFileFrameBegin(h);
  int size = 0, duration = 0;
  while (getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, &duration) == 0) frames.push_back({size, duration});
  freeMPAFile(h);
  return frames;
}

Search WalkAndLoad(const std::string& path) {
  Search found;
  const uint64_t before = FileWindow::BytesReadOnThisThread();
  found.frames = Walk(path, &found.begin).size();
  found.loaded = LoadMP3Info(path.c_str(), &found.info) == 0;
  found.bytesRead = FileWindow::BytesReadOnThisThread() - before;
  return found;
}

}  // namespace

TEST(MpaFrameHeader, SizesAndDurationsFollowTheHeaderTables) {
  for (const HeaderCase& c : kHeaders) {
    SCOPED_TRACE(testing::Message() << std::hex << c.header);
    std::optional<MpaFrameHeader> h = ParseMpaFrameHeader(HeaderBytes(c.header).data());
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->version, c.version);
    EXPECT_EQ(h->layer, c.layer);
    EXPECT_EQ(h->bitrateKbps, c.kbps);
    EXPECT_EQ(h->sampleRate, c.rate);
    EXPECT_EQ(h->frameBytes, c.frameBytes);
    EXPECT_EQ(h->durationUs, c.durationUs);
  }
}

TEST(MpaFrameHeader, RefusesWhatIsNotAUsableHeader) {
  const uint32_t bad[] = {
      0xFFFB00C4,  // free format: no size in the header
      0xFFFBF0C4,  // bit rate index 15
      0xFFFB9CC4,  // sample rate index 3
      0xFFEB90C4,  // reserved version
      0xFFF990C4,  // reserved layer
      0xFEFB90C4,  // no sync
      0x54414720,  // "TAG "
  };
  for (uint32_t b : bad) EXPECT_FALSE(ParseMpaFrameHeader(HeaderBytes(b).data())) << std::hex << b;
}

TEST(MpaFrameHeader, Id3v2TagLengthCountsHeaderBodyAndFooter) {
  EXPECT_EQ(Id3v2TagBytes(audio_test::Id3v2Tag(93).data()), 103);
  EXPECT_EQ(Id3v2TagBytes(audio_test::Id3v2Tag(300, true).data()), 320);
  const uint8_t bigSize[10] = {'I', 'D', '3', 4, 0, 0, 0x01, 0x00, 0x00, 0x00};  // syncsafe 2^21
  EXPECT_EQ(Id3v2TagBytes(bigSize), 10 + (1 << 21));
  const uint8_t notSyncsafe[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x80, 0};
  EXPECT_EQ(Id3v2TagBytes(notSyncsafe), 0);
  const uint8_t notATag[10] = {0xFF, 0xFB, 0x90, 0xC4, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Id3v2TagBytes(notATag), 0);
}

TEST(MpaFrameWalker, WalksFramesOfEveryKindAfterTagsAndStopsAtTrailingTag) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(93);
  Append(file, audio_test::Id3v2Tag(40, true));  // a second tag, with a footer
  std::vector<std::pair<int, int>> expected;
  for (size_t i = 0; i < std::size(kHeaders); ++i) {
    Append(file, Frame(kHeaders[i].header, kHeaders[i].frameBytes, static_cast<int>(i)));
    expected.push_back({kHeaders[i].frameBytes, kHeaders[i].durationUs});
  }
  Append(file, audio_test::Id3v1Tag());
  audio_test::WriteFile(dir.File("a.mp3"), file);

  int begin = -2;
  EXPECT_EQ(Walk(dir.File("a.mp3"), &begin), expected);
  EXPECT_EQ(begin, 103 + 60);
}

TEST(MpaFrameWalker, WalkEndsAtTheFirstFrameThatIsNotWhole) {
  struct Case {
    const char* what;
    Bytes tail;
  };
  const Case cases[] = {
      {"truncated last frame", audio_test::Slice(Frame(0xFFFB90C4, 417, 9), 0, 300)},
      {"truncated last frame before a trailing tag",
       [] {
         Bytes b = audio_test::Slice(Frame(0xFFFB90C4, 417, 9), 0, 300);
         Append(b, audio_test::Id3v1Tag());
         return b;
       }()},
      {"free-format header", Frame(0xFFFB00C4, 417, 9)},
      {"reserved header", Frame(0xFFEB90C4, 417, 9)},
      {"junk before a good frame (no resync)", [] {
         Bytes b = {0, 0, 0};
         Append(b, Frame(0xFFFB90C4, 417, 9));
         return b;
       }()},
      {"3 stray bytes", Bytes{0xFF, 0xFB, 0x90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Bytes file = Frame(0xFFFB90C4, 417, 0);
    Append(file, Frame(0xFFFB92C4, 418, 1));
    Append(file, c.tail);
    audio_test::WriteFile(dir.File("a.mp3"), file);
    const std::vector<std::pair<int, int>> expected = {{417, 26122}, {418, 26122}};
    EXPECT_EQ(Walk(dir.File("a.mp3")), expected);
  }
}

TEST(MpaFrameWalker, RewindStartsTheWalkOverAndSeekLandsOnAFrame) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(20);  // first frame at 30
  Append(file, Frame(0xFFFB90C4, 417, 0));
  Append(file, Frame(0xFFFBE2C4, 1045, 1));
  Append(file, Frame(0xFFFB90C4, 417, 2));
  audio_test::WriteFile(dir.File("a.mp3"), file);

  const int h = initMPAFile(dir.File("a.mp3").c_str());
  ASSERT_NE(h, 0);
  int size = 0, rate = 0, kbps = 0;
  ASSERT_EQ(getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  ASSERT_EQ(getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 1045);
  EXPECT_EQ(getFrameInfo(h, kMpaFrameInfoRewind, &rate, &kbps, &size, nullptr), 0);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(kbps, 128);
  ASSERT_EQ(getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 417) << "the walk restarts at the first frame";
  EXPECT_EQ(getFrameInfo(h, 1, nullptr, nullptr, &size, nullptr), -1) << "unknown mode";

  EXPECT_EQ(seekMPAFileFrame(h, 0), 30);
  EXPECT_EQ(seekMPAFileFrame(h, 31), 30 + 417);
  EXPECT_EQ(seekMPAFileFrame(h, 30 + 417), 30 + 417);
  ASSERT_EQ(getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 1045) << "the walk goes on from the frame sought";
  EXPECT_EQ(seekMPAFileFrame(h, 100000), 30 + 417 + 1045 + 417) << "past the last frame: the end of the walk";
  EXPECT_NE(getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  freeMPAFile(h);
  EXPECT_EQ(seekMPAFileFrame(h, 0), -1);
}

TEST(MpaFrameWalker, InfoBlockDescribesTheWholeWalk) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(93);
  for (int i = 0; i < 100; ++i) Append(file, Frame(i % 3 == 0 ? 0xFFFB92C4 : 0xFFFB90C4, i % 3 == 0 ? 418 : 417, i));
  Append(file, audio_test::Id3v1Tag());
  audio_test::WriteFile(dir.File("a.mp3"), file);

  MpaFileInfo info{};
  info.reserved[0] = 77;
  ASSERT_EQ(LoadMP3Info(dir.File("a.mp3").c_str(), &info), 0);
  EXPECT_EQ(info.firstFrameOffset, 103);
  EXPECT_EQ(info.sampleRate, 44100);
  EXPECT_EQ(info.bitrateKbps, 128);
  EXPECT_EQ(info.totalBytes, static_cast<int>(file.size()));
  EXPECT_EQ(info.frameCount, 100);
  EXPECT_EQ(info.audioEndOffset, static_cast<int>(file.size()) - 128);
  EXPECT_EQ(info.durationMs, 2612);
  EXPECT_EQ(info.durationSeconds, 2);
  EXPECT_EQ(info.firstFrameBit, 103 * 8);
  EXPECT_EQ(info.reserved[0], 0);
}

TEST(MpaFrameWalker, FilesWithoutFramesAndMissingFiles) {
  TempDir dir;
  audio_test::WriteFile(dir.File("text.mp3"), Bytes(2000, 'x'));
  audio_test::WriteFile(dir.File("empty.mp3"), Bytes());
  audio_test::WriteFile(dir.File("tag-only.mp3"), audio_test::Id3v2Tag(500));

  for (const char* name : {"text.mp3", "empty.mp3", "tag-only.mp3"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    const int h = initMPAFile(path.c_str());
    ASSERT_NE(h, 0) << "any readable file gets a handle";
    EXPECT_LT(getMPAFileFrameBegin(h), 0);
    EXPECT_NE(getFrameInfo(h, kMpaFrameInfoRewind, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, nullptr, nullptr), 0);
    freeMPAFile(h);
    MpaFileInfo info{};
    info.totalBytes = 5;
    EXPECT_NE(LoadMP3Info(path.c_str(), &info), 0);
    EXPECT_EQ(info.totalBytes, 5) << "a failed load leaves the block alone";
  }
  EXPECT_EQ(initMPAFile(dir.File("missing.mp3").c_str()), 0);
  EXPECT_EQ(initMPAFile(nullptr), 0);
  EXPECT_NE(getFrameInfo(12345678, kMpaFrameInfoNext, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_LT(getMPAFileFrameBegin(0), 0);
  freeMPAFile(0);  // nothing to release
}

TEST(MpaFrameWalker, HandlesAreIndependent) {
  TempDir dir;
  Bytes a = Frame(0xFFFB90C4, 417, 0);
  Append(a, Frame(0xFFFB90C4, 417, 1));
  Bytes b = Frame(0xFFFBE2C4, 1045, 0);
  audio_test::WriteFile(dir.File("a.mp3"), a);
  audio_test::WriteFile(dir.File("b.mp3"), b);
  const int ha = initMPAFile(dir.File("a.mp3").c_str());
  const int hb = initMPAFile(dir.File("b.mp3").c_str());
  ASSERT_NE(ha, hb);
  int size = 0;
  ASSERT_EQ(getFrameInfo(ha, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 417);
  ASSERT_EQ(getFrameInfo(hb, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  EXPECT_EQ(size, 1045);
  freeMPAFile(hb);
  EXPECT_EQ(getFrameInfo(ha, kMpaFrameInfoNext, nullptr, nullptr, &size, nullptr), 0);
  EXPECT_NE(getFrameInfo(hb, kMpaFrameInfoRewind, nullptr, nullptr, &size, nullptr), 0);
  freeMPAFile(ha);
}

TEST(MpaFrameWalker, EveryVersionAndLayerAgreesWithLibmpg123) {
  for (const HeaderCase& c : kHeaders) {
    SCOPED_TRACE(testing::Message() << std::hex << c.header);
    TempDir dir;
    Bytes file = audio_test::Id3v2Tag(50);
    for (int i = 0; i < 5; ++i) Append(file, Frame(c.header, c.frameBytes, i));
    audio_test::WriteFile(dir.File("a.mp3"), file);

    int begin = 0;
    const std::vector<std::pair<int, int>> ours = Walk(dir.File("a.mp3"), &begin);
    const std::vector<std::pair<long, long>> oracle = audio_test::Mpg123Frames(dir.File("a.mp3"));
    ASSERT_EQ(ours.size(), oracle.size());
    long offset = begin;
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(offset, oracle[i].first);
      EXPECT_EQ(ours[i].first, oracle[i].second);
      offset += ours[i].first;
    }
  }
}

// When the first frame does not follow the tags directly, the walk starts where a
// valid header is followed by a second one at the frame length it gives.
TEST(MpaFrameWalker, FindsAFirstFrameThatDoesNotFollowTheTagsDirectly) {
  struct Case {
    const char* what;
    Bytes head;        // what comes before the frames
    int firstFrame;    // where the walk must start
  };
  const Bytes frameLike = {0xFF, 0xFB, 0x90, 0xC4, 1, 2, 3};  // a header with no frame behind it
  const Case cases[] = {
      {"three stray bytes after the tag", [] { Bytes b = audio_test::Id3v2Tag(93); Append(b, Bytes{1, 2, 3}); return b; }(), 106},
      {"padding longer than the tag says", [] { Bytes b = audio_test::Id3v2Tag(93); Append(b, Bytes(700, 0)); return b; }(), 803},
      {"a header-like pattern in the junk", [&] { Bytes b = audio_test::Id3v2Tag(20); Append(b, frameLike); return b; }(), 37},
      {"junk and no tag", Bytes(50, 0x55), 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Bytes file = c.head;
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 4; ++i) {
      Append(file, Frame(i % 2 ? 0xFFFB92C4 : 0xFFFB90C4, i % 2 ? 418 : 417, i));
      expected.push_back({i % 2 ? 418 : 417, 26122});
    }
    audio_test::WriteFile(dir.File("a.mp3"), file);
    int begin = -2;
    EXPECT_EQ(Walk(dir.File("a.mp3"), &begin), expected);
    EXPECT_EQ(begin, c.firstFrame);
    MpaFileInfo info{};
    ASSERT_EQ(LoadMP3Info(dir.File("a.mp3").c_str(), &info), 0);
    EXPECT_EQ(info.firstFrameOffset, c.firstFrame);
    EXPECT_EQ(info.frameCount, 4);
  }
}

TEST(MpaFrameWalker, JunkWithoutTwoFramesInARowHasNoFirstFrame) {
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"random bytes", [] {
         std::mt19937 rng(3);
         Bytes b(600 * 1024);
         for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
         return b;
       }()},
      {"0xFF everywhere", Bytes(3000, 0xFF)},
      {"one frame behind junk", [] { Bytes b(10, 0); Append(b, Frame(0xFFFB90C4, 417, 0)); return b; }()},
      {"two headers of different sample rates", [] {
         Bytes b(10, 0);
         Append(b, Frame(0xFFFB90C4, 417, 0));
         Append(b, Frame(0xFFFB94C4, 384, 1));
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    audio_test::WriteFile(dir.File("a.mp3"), c.file);
    int begin = 0;
    EXPECT_TRUE(Walk(dir.File("a.mp3"), &begin).empty());
    EXPECT_LT(begin, 0);
    MpaFileInfo info{};
    EXPECT_NE(LoadMP3Info(dir.File("a.mp3").c_str(), &info), 0);
  }
}

// The search for the first frame reads each byte of the file about once, whatever the
// junk it goes through, and finds what it found before: frames behind junk are found at
// their offset also where the first frame or the header behind it straddles the edge of
// a window the file is read through.
TEST(MpaFrameWalker, TheSearchForTheFirstFrameReadsEachByteAboutOnce) {
  constexpr int kWindow = static_cast<int>(FileWindow::kWindowBytes);
  const auto junk = [](size_t n) {  // random bytes without 0xFF
    std::mt19937 rng(5);
    Bytes b(n);
    for (uint8_t& x : b) x = static_cast<uint8_t>(rng() % 255);
    return b;
  };
  const auto framesBehind = [](Bytes b) { return FramesBehind(std::move(b), 5); };
  struct Case {
    const char* what;
    Bytes file;
    int firstFrame;  // -1: none
  };
  const Case cases[] = {
      {"random bytes", [] {
         std::mt19937 rng(3);
         Bytes b(1 << 20);
         for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
         return b;
       }(), -1},
      {"a run of 0xFF amid more than a window of zeros", [&] {
         Bytes b(kWindow + 5000, 0);
         std::fill(b.begin() + 1000, b.begin() + 3048, 0xFF);
         return b;
       }(), -1},
      {"a header every 1,000 bytes that no frame header follows", [] {
         Bytes b;
         while (b.size() < (1u << 20)) {
           Append(b, HeaderBytes(0xFFFB90C4));
           b.resize(b.size() + 996, 0);
         }
         return b;
       }(), -1},
      {"frames behind junk, the second header over the window's edge", framesBehind(junk(kWindow - 417 - 2)),
       kWindow - 417 - 2},
      {"frames behind junk, the first header over the window's edge", framesBehind(junk(kWindow - 2)), kWindow - 2},
      {"frames behind junk, a look-ahead short of the window's edge", framesBehind(junk(kWindow - 4096)),
       kWindow - 4096},
      {"frames behind three windows of junk", framesBehind(junk(3 * kWindow + 7)), 3 * kWindow + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    audio_test::WriteFile(path, c.file);
    const Search found = WalkAndLoad(path);
    // Once for the walk's search, once for the info's: each a little over the file.
    EXPECT_LE(found.bytesRead, 2 * (c.file.size() + c.file.size() / 16 + 8192)) << "of " << c.file.size();
    EXPECT_EQ(found.begin, c.firstFrame);
    EXPECT_EQ(found.frames, c.firstFrame < 0 ? 0u : 5u);
    EXPECT_EQ(found.loaded, c.firstFrame >= 0);
    if (found.loaded) {
      EXPECT_EQ(found.info.firstFrameOffset, c.firstFrame);
    }
  }
}

// The first frame is looked for within kFirstFrameSearchBytes behind the leading tags,
// whose stated sizes are skipped; a file with none there has no first frame, and what
// the search reads does not grow with the file.
TEST(MpaFrameWalker, TheFirstFrameIsLookedForWithinABoundedWindowBehindTheTags) {
  constexpr int64_t kWindow = kFirstFrameSearchBytes;
  const auto framesBehind = [](Bytes b) { return FramesBehind(std::move(b), 3); };
  struct Case {
    const char* what;
    Bytes file;
    uint64_t sparseZeros;  // bytes of zeros appended without writing them
    int64_t firstFrame;    // -1: none
  };
  const int64_t tag = 10 + 93;
  const Case cases[] = {
      {"frames at the window's last byte", [&] {
         Bytes b = audio_test::Id3v2Tag(93);
         b.resize(static_cast<size_t>(tag + kWindow - 1), 0);
         return framesBehind(b);
       }(), 0, tag + kWindow - 1},
      {"frames just past the window", [&] {
         Bytes b = audio_test::Id3v2Tag(93);
         b.resize(static_cast<size_t>(tag + kWindow), 0);
         return framesBehind(b);
       }(), 0, -1},
      {"a tag larger than the window, then the frames", framesBehind(audio_test::Id3v2Tag(3 << 20)), 0,
       10 + (3 << 20)},
      {"more tags back to back than are skipped", [&] {
         Bytes b;
         for (int i = 0; i <= kMaxLeadingId3v2Tags; ++i) Append(b, audio_test::Id3v2Tag(1 << 20));
         return framesBehind(b);
       }(), 0, -1},
      {"64 GiB of zeros", Bytes(), uint64_t{64} << 30, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    audio_test::WriteFile(path, c.file);
    if (c.sparseZeros > 0) std::filesystem::resize_file(path, c.file.size() + c.sparseZeros);
    const Search found = WalkAndLoad(path);
    // The walk's search and the info's, each about a window and what leads to it.
    EXPECT_LE(found.bytesRead, 2 * (c.file.size() + kWindow + 2 * FileWindow::kWindowBytes));
    EXPECT_EQ(found.begin, c.firstFrame);
    EXPECT_EQ(found.frames, c.firstFrame < 0 ? 0u : 3u);
    EXPECT_EQ(found.loaded, c.firstFrame >= 0);
  }
}

// Thousands of frames of changing sizes, so that frames straddle the edges of the
// window the file is read through.
TEST(MpaFrameWalker, LongWalkAgreesWithLibmpg123AcrossTheWholeFile) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(93);
  const uint32_t headers[] = {0xFFFB90C4, 0xFFFBE2C4, 0xFFFB52C4, 0xFFFBA0C4, 0xFFFB92C4, 0xFFFBC2C4, 0xFFFB30C4};
  for (int i = 0; i < 3000; ++i) {
    const uint32_t h = headers[(i * 5 + i / 7) % std::size(headers)];
    const unsigned char hb[4] = {uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
    Append(file, Frame(h, ParseMpaFrameHeader(hb)->frameBytes, i));
  }
  Append(file, audio_test::Id3v1Tag());
  ASSERT_GT(file.size(), 4u * 256 * 1024);
  audio_test::WriteFile(dir.File("a.mp3"), file);

  int begin = 0;
  const std::vector<std::pair<int, int>> ours = Walk(dir.File("a.mp3"), &begin);
  const std::vector<std::pair<long, long>> oracle = audio_test::Mpg123Frames(dir.File("a.mp3"));
  ASSERT_EQ(ours.size(), 3000u);
  ASSERT_EQ(oracle.size(), ours.size());
  long offset = begin;
  for (size_t i = 0; i < ours.size(); ++i) {
    ASSERT_EQ(offset, oracle[i].first) << "frame " << i;
    ASSERT_EQ(ours[i].first, oracle[i].second) << "frame " << i;
    offset += ours[i].first;
  }
  EXPECT_EQ(static_cast<size_t>(offset), file.size() - 128);
}

// Walks open, run and end on several threads at once, each on its own handles.
TEST(MpaFrameWalkerConcurrent, HandlesOnDifferentThreadsDoNotDisturbEachOther) {
  TempDir dir;
  std::vector<std::string> paths;
  std::vector<std::vector<std::pair<int, int>>> expected;
  for (int t = 0; t < 4; ++t) {
    Bytes file;
    expected.emplace_back();
    for (int i = 0; i < 20 + 7 * t; ++i) {
      const bool big = (i + t) % 3 == 0;
      Append(file, Frame(big ? 0xFFFBE2C4 : 0xFFFB90C4, big ? 1045 : 417, i));
      expected.back().push_back({big ? 1045 : 417, 26122});
    }
    paths.push_back(dir.File("t" + std::to_string(t) + ".mp3"));
    audio_test::WriteFile(paths.back(), file);
  }
  std::vector<int> mismatches(paths.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < paths.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round)
        if (Walk(paths[t]) != expected[t]) ++mismatches[t];
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(paths.size(), 0));
}
