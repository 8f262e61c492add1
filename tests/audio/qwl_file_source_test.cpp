/*
 * Checks an MP3 source by writing files whose frames are known, opening them and comparing what
 * ReadFrame hands back, byte for byte, with what was written. Open gives the caller the addresses
 * of the source's own buffer pointer and length, so both are looked up again after each read;
 * ReadAll does this for a whole file and the seek tests do it frame by frame. Most inputs are
 * synthetic frames with serial numbers, which makes a skipped or repeated frame visible even among
 * frames of equal size. Two tests take libmpg123's list of frame positions as a second opinion,
 * one of them on files made by the lame encoder. The rest cover failed opens, re-opens,
 * truncation, files past 2 GiB and how much an open reads.
 */
#include "audio/qwl_file_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio_test_util.h"
#include "mpg123_oracle.h"

using audio_test::Append;
using audio_test::Bytes;
using audio_test::Frame;
using audio_test::Slice;
using audio_test::TempDir;

namespace {

struct ReadResult {
  std::vector<Bytes> frames;
  std::vector<int> durations;
};

// Reads until -1; the payload of every frame and its duration.
ReadResult ReadAll(QWLFileSource& source, char** data, int* length, int reserve = 0) {
  ReadResult r;
  // A frame's duration in microseconds doubles as the success value; -1 ends the loop.
  for (int d; (d = source.ReadFrame()) != -1;) {
    r.durations.push_back(d);
    // The payload starts after the reserved bytes, and *length counts those bytes too. It is
    // copied out at once because the next read reuses the buffer and may move it when it grows.
    r.frames.emplace_back(*data + reserve, *data + *length);
    // Ends the loop for a source that never reports its end, so that the test fails on the
    // comparison instead of running on.
    if (r.frames.size() > 1000000) break;
  }
  return r;
}

// ID3v2 tag of 103 bytes, frames that grow from 417 to 1,045 bytes, a 128-byte tag.
struct GrowingFile {
  Bytes bytes;
  std::vector<Bytes> frames;
  static constexpr size_t kFirstFrame = 103;
  GrowingFile() {
    // 10 header bytes and a body of 93 put the first frame at byte 103.
    bytes = audio_test::Id3v2Tag(93);
    // The frames take 417, 418, 522, 732, 1,045 and 417 bytes. The small one at the end shows that
    // the length shrinks again while the capacity stays at its peak.
    const uint32_t headers[] = {0xFFFB90C4, 0xFFFB92C4, 0xFFFBA0C4, 0xFFFBC2C4, 0xFFFBE2C4, 0xFFFB90C4};
    int serial = 0;
    for (uint32_t h : headers) {
      // The parser takes the header as it lies in the file, most significant byte first.
      const unsigned char hb[4] = {uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
      frames.push_back(Frame(h, ParseMpaFrameHeader(hb)->frameBytes, serial++));
      Append(bytes, frames.back());
    }
    Append(bytes, audio_test::Id3v1Tag());
  }
};

}  // namespace

TEST(QWLFileSource, StreamsEveryFrameExactlyFromTheFirstFrameAfterTheTag) {
  TempDir dir;
  GrowingFile f;
  audio_test::WriteFile(dir.File("a.mp3"), f.bytes);

  // With 12 reserved bytes the payload must be the same, only moved back within the buffer.
  for (int reserve : {0, 12}) {
    SCOPED_TRACE(reserve);
    QWLFileSource source;
    char** data = nullptr;
    int* length = nullptr;
    ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), reserve, &data, &length), 0);
    ASSERT_TRUE(data && length);
    ReadResult r = ReadAll(source, data, length, reserve);
    EXPECT_EQ(r.frames, f.frames);
    // 1,152 samples at 44.1 kHz last 26,122.4 us, cut to 26,122. The bit rate changes a frame's
    // size but not its duration, so all six agree.
    EXPECT_EQ(r.durations, std::vector<int>(f.frames.size(), 26122));
    // The capacity counts payload only: it is 1,045 with 12 reserved bytes as well.
    EXPECT_EQ(source.capacity(), 1045) << "the buffer grows to the largest frame";
    // The read that returned -1 leaves the length of the last good frame in place.
    EXPECT_EQ(*length, 417 + reserve);
    EXPECT_EQ(source.GetPlayedSeconds(), 0);  // 6 x 26 ms
    // The total is the whole file, tags included: 103 + 3,551 + 128 = 3,782 bytes.
    EXPECT_EQ(source.GetTotalBytes(), static_cast<int>(f.bytes.size()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(source.ReadFrame(), -1) << "the end stays the end";
    EXPECT_TRUE(source.Close());
    // Close reports whether there was something to close, so a second call gives false.
    EXPECT_FALSE(source.Close());
  }
}

TEST(QWLFileSource, OpenFailures) {
  TempDir dir;
  // No byte is 0xFF, so no frame header can be found anywhere in the file.
  audio_test::WriteFile(dir.File("text.mp3"), Bytes(5000, 'x'));
  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;

  testing::internal::CaptureStdout();
  EXPECT_EQ(source.Open(dir.File("missing.mp3").c_str(), 0, &data, &length), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing file prints nothing";

  testing::internal::CaptureStdout();
  EXPECT_EQ(source.Open(dir.File("text.mp3").c_str(), 0, &data, &length), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LoadMP3Info failed\n");
  // A failed open leaves the caller's pointers as they were.
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(source.ReadFrame(), -1);
}

// A failed re-open used to keep the old file open under the new walk: the source
// went on reading the old file, still held a walk and reported the old byte count.
TEST(QWLFileSource, FailedReopenLeavesTheSourceClosed) {
  TempDir dir;
  GrowingFile f;
  audio_test::WriteFile(dir.File("a.mp3"), f.bytes);
  audio_test::WriteFile(dir.File("text.mp3"), Bytes(5000, 'x'));

  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 0, &data, &length), 0);
  // Two frames are read first so that the source stands in the middle of the old file when the
  // re-open fails.
  ASSERT_EQ(source.ReadFrame(), 26122);
  ASSERT_EQ(source.ReadFrame(), 26122);

  testing::internal::CaptureStdout();
  EXPECT_EQ(source.Open(dir.File("text.mp3").c_str(), 0, &data, &length), -1);
  // Ends the capture and drops the text; the message itself is checked in OpenFailures.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(source.ReadFrame(), -1);
  EXPECT_EQ(source.GetTotalBytes(), 0);
  EXPECT_EQ(source.GetPlayedSeconds(), 0);
  EXPECT_FALSE(source.Close()) << "no walk is left over from the failed open";
  EXPECT_FALSE(source.Seek(0));

  // The next good open starts from scratch.
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 0, &data, &length), 0);
  ASSERT_EQ(source.ReadFrame(), 26122);
  // Frame 0, not frame 2: the position reached before the failure is forgotten.
  EXPECT_EQ(Bytes(*data, *data + *length), f.frames[0]);
}

TEST(QWLFileSource, ReopenWithALargerReserveGrowsTheBuffer) {
  TempDir dir;
  GrowingFile f;
  audio_test::WriteFile(dir.File("a.mp3"), f.bytes);
  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  // This open and read leave a buffer sized for no reserve. The second open, with no Close
  // between, then needs 2,000 bytes more in front of each payload.
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 0, &data, &length), 0);
  ASSERT_EQ(source.ReadFrame(), 26122);
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 2000, &data, &length), 0);
  ReadResult r = ReadAll(source, data, length, 2000);
  EXPECT_EQ(r.frames, f.frames);  // ASan would catch a write past the buffer
}

TEST(QWLFileSource, SeekLandsOnAFrameBoundary) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(93);
  std::vector<Bytes> frames;
  for (int i = 0; i < 200; ++i) {  // 5.2 s at 128 kbit/s
    // Alternating 417 and 418 bytes is what padding does at this bit rate, so a frame's position
    // is not simply a multiple of one size.
    frames.push_back(Frame(i % 2 ? 0xFFFB92C4 : 0xFFFB90C4, i % 2 ? 418 : 417, i));
    Append(file, frames.back());
  }
  audio_test::WriteFile(dir.File("a.mp3"), file);

  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 0, &data, &length), 0);
  // Byte 32,000 lies inside frame 76, which starts at 31,730 counted from the first frame. The
  // seek goes on to the next start, 39 x 417 + 38 x 418 = 32,147, which is frame 77.
  ASSERT_TRUE(source.Seek(2));
  // The played time follows the seek at once, before a frame is read.
  EXPECT_EQ(source.GetPlayedSeconds(), 2);
  ASSERT_EQ(source.ReadFrame(), 26122);
  // 2 s at 128 kbit/s is 32,000 bytes behind the first frame: frame 77 starts there.
  EXPECT_EQ(Bytes(*data, *data + *length), frames[77]);
  // Reading carries on in sequence from the frame the seek chose.
  ASSERT_EQ(source.ReadFrame(), 26122);
  EXPECT_EQ(Bytes(*data, *data + *length), frames[78]);

  ASSERT_TRUE(source.Seek(0));
  ASSERT_EQ(source.ReadFrame(), 26122);
  EXPECT_EQ(Bytes(*data, *data + *length), frames[0]) << "second 0 is the first frame, not the tag";
  EXPECT_FALSE(source.Seek(6)) << "past the duration";
}

// An open reads a bounded part of the file, however long; the whole walk that a seek
// needs waits for the first Seek.
TEST(QWLFileSource, AnOpenReadsABoundedPartOfALongFile) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(93);
  std::vector<Bytes> frames;
  // About 20,000 frames make 8 MiB, far more than an open should need to look at.
  while (file.size() < 8u << 20) {
    frames.push_back(Frame(0xFFFB90C4, 417, static_cast<int>(frames.size())));
    Append(file, frames.back());
  }
  audio_test::WriteFile(dir.File("a.mp3"), file);

  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  // The counter runs on for the whole thread, so only the difference across the open counts.
  const uint64_t before = FileWindow::BytesReadOnThisThread();
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 0, &data, &length), 0);
  // The allowance is the limit of the search for the first frame plus two windows, and does not
  // depend on the file's size.
  EXPECT_LE(FileWindow::BytesReadOnThisThread() - before, uint64_t{kFirstFrameSearchBytes} + 2 * FileWindow::kWindowBytes);
  EXPECT_EQ(source.GetTotalBytes(), static_cast<int>(file.size()));

  // The target falls inside frame 3,836; the next start is 3,837 x 417 = 1,600,029.
  ASSERT_TRUE(source.Seek(100)) << "100 s of the file's 524";
  ASSERT_EQ(source.ReadFrame(), 26122);
  // 100 s at 128 kbit/s is 1,600,000 bytes behind the first frame: frame 3,837 starts there.
  EXPECT_EQ(Bytes(*data, *data + *length), frames[3837]);
  EXPECT_FALSE(source.Seek(600)) << "past the duration";
}

// A sparse file whose frames start 1,000 bytes before the 2 GiB mark and go on past it:
// eight ID3v2 tags lead up to them, of which only the 10 header bytes are written.
struct FramesAcross2GiB {
  // With 417-byte frames the starts lie 1,000, 583 and 166 bytes before the mark, then 251 bytes
  // after it. A 32-bit signed offset would fail from the fourth frame on.
  static constexpr int64_t kFirstFrame = (int64_t{1} << 31) - 1000;
  std::vector<Bytes> frames;
  std::string path;

  explicit FramesAcross2GiB(const TempDir& dir) : path(dir.File("long.mp3")) {
    std::ofstream out(path, std::ios::binary);
    int64_t at = 0;
    for (int tag = 0; tag < 8; ++tag) {
      // An ID3v2 size has 28 bits, so one tag cannot reach 2 GiB. Seven tags of the largest size
      // end at 1,879,048,255, and the eighth takes the remaining 268,434,393 bytes, its 10 header
      // bytes included.
      const uint32_t body = tag < 7 ? (1u << 28) - 1 : static_cast<uint32_t>(kFirstFrame - at - 10);
      // The tag's first six bytes are its id, version and flags; the size field that follows is
      // written by hand.
      const Bytes header = Slice(audio_test::Id3v2Tag(0), 0, 6);
      // Seeking past the end and writing there leaves a gap that reads as zeros.
      out.seekp(at);
      out.write(reinterpret_cast<const char*>(header.data()), 6);
      // Each size byte carries seven bits, highest group first, with its top bit clear.
      for (int shift = 21; shift >= 0; shift -= 7) out.put(static_cast<char>((body >> shift) & 0x7F));
      at += 10 + body;
    }
    Bytes audio;
    for (int i = 0; i < 100; ++i) {  // 2.6 s at 128 kbit/s
      frames.push_back(Frame(0xFFFB90C4, 417, i));
      Append(audio, frames.back());
    }
    out.seekp(at);
    out.write(reinterpret_cast<const char*>(audio.data()), static_cast<std::streamsize>(audio.size()));
    // An ASSERT cannot be used in a constructor because it returns a value, so a failed write is
    // recorded and the test goes on.
    EXPECT_TRUE(out.good()) << "cannot write " << path;
  }
};

TEST(QWLFileSource, FramesPastTheTwoGiBMarkAreReadAndSoughtToLikeAnyOthers) {
  TempDir dir;
  FramesAcross2GiB f(dir);
  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(f.path.c_str(), 0, &data, &length), 0);
  const ReadResult r = ReadAll(source, data, length);
  EXPECT_EQ(r.frames.size(), f.frames.size()) << "the fourth frame already starts past 2 GiB";
  EXPECT_TRUE(r.frames == f.frames);

  // The seek needs 64-bit offsets as well: its target is 31,000 bytes past the mark.
  ASSERT_TRUE(source.Seek(2));
  ASSERT_EQ(source.ReadFrame(), 26122);
  // 2 s at 128 kbit/s is 32,000 bytes behind the first frame: frame 77 starts there.
  EXPECT_TRUE(Bytes(*data, *data + *length) == f.frames[77]);
  ASSERT_TRUE(source.Seek(0));
  ASSERT_EQ(source.ReadFrame(), 26122);
  EXPECT_TRUE(Bytes(*data, *data + *length) == f.frames[0]);
  EXPECT_FALSE(source.Seek(3)) << "past the duration";
}

TEST(QWLFileSource, TruncatedLastFrameIsNotStreamed) {
  TempDir dir;
  Bytes file = Frame(0xFFFB90C4, 417, 0);
  // The second header promises 417 bytes but only 200 follow. The source must end there rather
  // than hand out a short frame.
  Append(file, Slice(Frame(0xFFFB90C4, 417, 1), 0, 200));
  audio_test::WriteFile(dir.File("a.mp3"), file);
  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 0, &data, &length), 0);
  ReadResult r = ReadAll(source, data, length);
  EXPECT_EQ(r.frames, std::vector<Bytes>{Slice(file, 0, 417)});
}

// Frames of two sizes behind a tag: the bytes streamed are those libmpg123 finds.
TEST(QWLFileSource, HandMadeFramesAgreeWithLibmpg123) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(93);
  for (int i = 0; i < 20; ++i) Append(file, Frame(i % 2 ? 0xFFFB92C4 : 0xFFFBE2C4, i % 2 ? 418 : 1045, i));
  audio_test::WriteFile(dir.File("a.mp3"), file);

  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 0, &data, &length), 0);
  const std::vector<std::pair<long, long>> oracle = audio_test::Mpg123Frames(dir.File("a.mp3"));
  ReadResult r = ReadAll(source, data, length);
  // Stops on a different count, since the loop indexes both lists.
  ASSERT_EQ(r.frames.size(), oracle.size());
  for (size_t i = 0; i < oracle.size(); ++i)
    EXPECT_EQ(r.frames[i], Slice(file, oracle[i].first, oracle[i].second)) << "frame " << i;
}

// Real encoder output: a CBR and a VBR file with ID3v2 and ID3v1 tags and the LAME info frame.
TEST(QWLFileSource, LameFilesStreamFileBytesInLibmpg123Frames) {
  REQUIRE_COMMAND("lame");
  TempDir dir;
  audio_test::WriteFile(dir.File("tone.wav"), audio_test::PcmWav(audio_test::Sine(44100 * 3, 440, 12000, 44100), 44100));
  struct Case {
    const char* name;
    const char* options;
  };
  // The third case is MPEG-2 audio, whose frames hold 576 samples instead of 1,152.
  for (const Case& c : {Case{"cbr.mp3", "-b 128"}, Case{"vbr.mp3", "-V 2"}, Case{"mono22k.mp3", "-m m --resample 22.05 -b 32"}}) {
    SCOPED_TRACE(c.name);
    const std::string mp3 = dir.File(c.name);
    ASSERT_EQ(audio_test::Run(std::string("lame --quiet --add-id3v2 --tt tone ") + c.options + " " +
                              audio_test::Quoted(dir.File("tone.wav")) + " " + audio_test::Quoted(mp3)),
              0);
    const Bytes file = audio_test::ReadFile(mp3);
    const std::vector<std::pair<long, long>> oracle = audio_test::Mpg123Frames(mp3);
    // The oracle returns an empty list when it cannot open the file; this check also makes
    // oracle[0] valid.
    ASSERT_GT(oracle.size(), 30u);

    QWLFileSource source;
    char** data = nullptr;
    int* length = nullptr;
    ASSERT_EQ(source.Open(mp3.c_str(), 0, &data, &length), 0);
    ReadResult r = ReadAll(source, data, length);
    ASSERT_EQ(r.frames.size(), oracle.size());
    // From here the offset advances by the lengths the source reports. Meeting the oracle's next
    // position proves each length but the last, which the check on the trailing tag covers.
    size_t offset = static_cast<size_t>(oracle[0].first);
    int64_t totalUs = 0;
    for (size_t i = 0; i < oracle.size(); ++i) {
      EXPECT_EQ(static_cast<long>(offset), oracle[i].first) << "frame " << i;
      EXPECT_EQ(r.frames[i], Slice(file, offset, r.frames[i].size())) << "frame " << i;
      offset += r.frames[i].size();
      totalUs += r.durations[i];
    }
    // 1,152 samples at 44.1 kHz and 576 at 22.05 kHz both play 26,122 us.
    EXPECT_EQ(r.durations, std::vector<int>(r.durations.size(), 26122));
    EXPECT_GE(totalUs, 3'000'000) << "the frames cover the three seconds of the tone";
    EXPECT_LE(totalUs, 3'000'000 + 4 * 26122) << "plus the info frame, the encoder's delay and padding";
    EXPECT_EQ(file.size() - offset, 128u) << "the walk ends at the trailing tag";
  }
}

// A file of several read windows with stray bytes before its first frame: every frame,
// those that straddle a window's edge included, is streamed byte for byte.
TEST(QWLFileSource, StreamsALongFileExactlyFromAFirstFrameBehindStrayBytes) {
  TempDir dir;
  Bytes file = audio_test::Id3v2Tag(93);
  // These bytes are no frame header, so the first frame is found at 106 and not where the tag
  // ends.
  Append(file, Bytes{0, 0, 7});
  std::vector<Bytes> frames;
  const uint32_t headers[] = {0xFFFB90C4, 0xFFFBE2C4, 0xFFFB52C4, 0xFFFB92C4, 0xFFFBC2C4};
  for (int i = 0; i < 2500; ++i) {
    // The i / 11 term shifts the cycle of five sizes every 11 frames, so window edges do not keep
    // meeting one repeating pattern.
    const uint32_t h = headers[(i * 3 + i / 11) % std::size(headers)];
    const unsigned char hb[4] = {uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
    frames.push_back(Frame(h, ParseMpaFrameHeader(hb)->frameBytes, i));
    Append(file, frames.back());
  }
  // Guards the test's purpose: a smaller file would cross too few window edges.
  ASSERT_GT(file.size(), 3u * 256 * 1024);
  audio_test::WriteFile(dir.File("a.mp3"), file);

  QWLFileSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(dir.File("a.mp3").c_str(), 5, &data, &length), 0);
  ReadResult r = ReadAll(source, data, length, 5);
  ASSERT_EQ(r.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(r.frames[i], frames[i]) << "frame " << i;
}
