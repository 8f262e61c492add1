/*
 * Checks the source that turns a 16-bit WAV file into IMA ADPCM blocks, and the reader that parses
 * WAV headers and gathers data chunks. The source tests write a file, read block after block and
 * compare with ExpectedBlocks, which runs the encoder directly over the same samples. One encoder
 * state must run through a whole stream, so block order matters in both. The reader tests patch
 * single header bytes or build files out of chunks with false sizes, then check what is accepted
 * and which bytes are joined. Refused files, FIFOs and failed re-opens are covered as well.
 */
#include "audio/qwl_wav_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "audio/wave_reader.h"
#include "audio_test_util.h"
#include "support/fifo_file.h"

using audio_test::Bytes;
using audio_test::TempDir;

namespace {

// What the source must send for these samples: 505-sample blocks, state carried.
std::vector<Bytes> ExpectedBlocks(const std::vector<int16_t>& pcm) {
  std::vector<Bytes> blocks;
  // Declared outside the loop because each block starts from the step index the one before it
  // left; a fresh state per block would give other bytes.
  ImaAdpcmState state{};
  // A 256-byte block has a 4-byte header holding the first sample and 252 bytes of two 4-bit codes
  // each: 1 + 504 = 505 samples. A shorter rest is dropped.
  for (size_t i = 0; i + 505 <= pcm.size(); i += 505) {
    ImaAdpcmBlock b;
    ImaAdpcmEncodeBlock(pcm.data() + i, &b, &state);
    blocks.emplace_back(b.bytes, b.bytes + 256);
  }
  return blocks;
}

std::vector<int16_t> SamplesFrom(const Bytes& file, size_t offset) {
  std::vector<int16_t> s;
  // Samples are little-endian; the cast brings back the sign. An odd last byte is left out.
  for (size_t i = offset; i + 1 < file.size(); i += 2) s.push_back(static_cast<int16_t>(file[i] | file[i + 1] << 8));
  return s;
}

// Notes each rate on its way into the real source, which shows that Open sets the rate through the
// virtual method.
class RateRecordingSource : public QWLWavSource {
 public:
  void SetSampleRate(int rate) override {
    rates.push_back(rate);
    // Passed on so that the source still computes its durations from the rate.
    QWLWavSource::SetSampleRate(rate);
  }
  std::vector<int> rates;
};

}  // namespace

TEST(QWLWavSource, HandsOutOneAdpcmBlockPerFrame) {
  TempDir dir;
  // 1,615 samples: three whole blocks and a rest of 100.
  const std::vector<int16_t> pcm = audio_test::Sine(3 * 505 + 100, 440, 11000, 16000);
  audio_test::WriteFile(dir.File("a.wav"), audio_test::PcmWav(pcm, 16000));

  for (int reserve : {0, 8}) {
    SCOPED_TRACE(reserve);
    RateRecordingSource source;
    char** data = nullptr;
    int* length = nullptr;
    ASSERT_EQ(source.Open(dir.File("a.wav").c_str(), reserve, &data, &length), 0);
    EXPECT_EQ(source.rates, std::vector<int>{16000}) << "the rate goes through SetSampleRate";
    std::vector<Bytes> got;
    for (int d; (d = source.ReadFrame()) != -1;) {
      // 505 samples at 16 kHz last 31,562.5 us, cut to whole microseconds.
      EXPECT_EQ(d, 31562);
      EXPECT_EQ(*length, reserve + 256);
      got.emplace_back(*data + reserve, *data + *length);
    }
    EXPECT_EQ(got, ExpectedBlocks(pcm)) << "the last 100 samples make no block";
    EXPECT_EQ(source.ReadFrame(), -1);
    // This source cannot seek, not even to the start, and its Close gives false although a file
    // was open.
    EXPECT_FALSE(source.Seek(0));
    EXPECT_FALSE(source.Close());
  }
}

TEST(QWLWavSource, FrameDurationFollowsTheSampleRate) {
  const struct {
    uint32_t rate;
    // 505,000,000 / rate, cut to an integer: 44,100 gives 11,451. Zero cannot be divided by, and
    // 0x80000000 is negative as an int; both give the fixed value 60.
    int durationUs;
  } cases[] = {{16000, 31562}, {8000, 63125}, {44100, 11451}, {0, 60}, {0x80000000u, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    TempDir dir;
    // Exactly one block of samples, enough for a single ReadFrame.
    audio_test::WriteFile(dir.File("a.wav"), audio_test::PcmWav(std::vector<int16_t>(505, 3), c.rate));
    QWLWavSource source;
    char** data = nullptr;
    int* length = nullptr;
    ASSERT_EQ(source.Open(dir.File("a.wav").c_str(), 0, &data, &length), 0);
    EXPECT_EQ(source.ReadFrame(), c.durationUs);
  }
}

TEST(QWLWavSource, SamplesAreReadFromByte44WhateverTheFormatChunk) {
  TempDir dir;
  // The last argument lengthens the format chunk, which pushes the samples past byte 44.
  const Bytes file = audio_test::PcmWav(audio_test::Sine(2 * 505 + 10, 300, 9000, 16000), 16000, 2);
  audio_test::WriteFile(dir.File("a.wav"), file);
  QWLWavSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(dir.File("a.wav").c_str(), 0, &data, &length), 0);
  std::vector<Bytes> got;
  while (source.ReadFrame() != -1) got.emplace_back(*data, *data + *length);
  // The expectation comes from the file's bytes and not from the sine, because the first values
  // read are still header bytes.
  EXPECT_EQ(got, ExpectedBlocks(SamplesFrom(file, 44)));
}

TEST(QWLWavSource, OpenRefusesWhatIsNotAPcmWaveFile) {
  TempDir dir;
  Bytes noWave = audio_test::PcmWav(std::vector<int16_t>(600), 16000);
  // Bytes 8 to 11 hold the form type, which must be WAVE.
  std::memcpy(noWave.data() + 8, "WAVX", 4);
  Bytes floatTag = audio_test::PcmWav(std::vector<int16_t>(600), 16000);
  // Byte 20 is the low byte of the format tag: 1 is PCM, 3 is floating point.
  floatTag[20] = 3;
  audio_test::WriteFile(dir.File("nowave.wav"), noWave);
  audio_test::WriteFile(dir.File("float.wav"), floatTag);
  audio_test::WriteFile(dir.File("short.wav"), Bytes(20, 'R'));
  QWLWavSource source;
  char** data = nullptr;
  int* length = nullptr;
  for (const char* name : {"nowave.wav", "float.wav", "short.wav", "missing.wav"})
    EXPECT_EQ(source.Open(dir.File(name).c_str(), 0, &data, &length), -1) << name;
  EXPECT_EQ(data, nullptr);
}

// The WAV source and the header reader open only regular files, and never wait on the
// open: a FIFO (whose open would wait for a writer), a device and a directory are
// refused at once.
TEST(QWLWavSourceThreads, OnlyARegularFileOpensAndAFifoIsNotWaitedOn) {
  TempDir dir;
  FifoFile fifo(dir.File("fifo.wav"));
  ASSERT_TRUE(fifo.made());
  // Three ways to open a path, each reduced to whether it succeeded, so that one loop covers them.
  const std::function<bool(const char*)> opens[] = {
      [](const char* path) {
        QWLWavSource source;
        char** data = nullptr;
        int* length = nullptr;
        return source.Open(path, 0, &data, &length) == 0;
      },
      [](const char* path) { return CWaveReader().ReadHeader(path); },
      [](const char* path) { return CWaveReader().LoadFile(path); },
  };
  for (const std::string& path : {fifo.path(), std::string("/dev/zero"), dir.File("")}) {
    SCOPED_TRACE(path);
    for (const auto& open : opens) {
      // Starts as true so that a call that never finished fails the second check too.
      bool opened = true;
      EXPECT_TRUE(fifo.ReturnsWithin([&] { opened = open(path.c_str()); })) << "the open waited";
      EXPECT_FALSE(opened);
    }
  }
}

// A failed re-open used to leave the old file open: the source went on reading it.
TEST(QWLWavSource, FailedReopenLeavesTheSourceClosed) {
  TempDir dir;
  // Five blocks, of which one is read: the old file still has data that a source left open would
  // return.
  audio_test::WriteFile(dir.File("a.wav"), audio_test::PcmWav(std::vector<int16_t>(5 * 505, 100), 16000));
  audio_test::WriteFile(dir.File("bad.wav"), Bytes(100, 'x'));
  QWLWavSource source;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source.Open(dir.File("a.wav").c_str(), 0, &data, &length), 0);
  ASSERT_EQ(source.ReadFrame(), 31562);
  EXPECT_EQ(source.Open(dir.File("bad.wav").c_str(), 0, &data, &length), -1);
  EXPECT_EQ(source.ReadFrame(), -1);
}

TEST(QWLWavSource, EncodeBlockNeedsAWholeBlockAndRoomForIt) {
  QWLWavSource source;
  const std::vector<int16_t> pcm = audio_test::Sine(505, 440, 11000, 16000);
  char out[256];
  std::memset(out, 0x5A, sizeof out);
  // The size is in bytes: 505 samples take 1,010, so 1,009 is one short, just as 255 is for the
  // output.
  EXPECT_EQ(source.EncodeBlock(pcm.data(), 1009, out, 256), 0);
  EXPECT_EQ(source.EncodeBlock(pcm.data(), 1010, out, 255), 0);
  EXPECT_EQ(source.EncodeBlock(nullptr, 1010, out, 256), 0);
  EXPECT_EQ(source.EncodeBlock(pcm.data(), 1010, nullptr, 256), 0);
  EXPECT_EQ(Bytes(out, out + 256), Bytes(256, 0x5A)) << "nothing written";

  // Two calls use one state: the second block carries the first block's index.
  const std::vector<Bytes> expected = ExpectedBlocks([&] {
    std::vector<int16_t> twice = pcm;
    twice.insert(twice.end(), pcm.begin(), pcm.end());
    return twice;
  }());
  source.EncodeBlock(pcm.data(), 1010, out, 256);
  EXPECT_EQ(Bytes(out, out + 256), expected[0]);
  source.EncodeBlock(pcm.data(), 1010, out, 256);
  EXPECT_EQ(Bytes(out, out + 256), expected[1]);
}

TEST(CWaveReader, ReadHeaderChecksWaveFmtAndPcmOnly) {
  TempDir dir;
  const Bytes good = audio_test::PcmWav(std::vector<int16_t>(10), 22050);
  Bytes noRiff = good;
  noRiff[0] = 'J';  // the RIFF id is not looked at
  Bytes noFmt = good;
  // The format chunk's id starts at byte 12, so this spoils its second letter.
  noFmt[13] = 'x';
  Bytes adpcm = good;
  // 0x11 is the format tag of IMA ADPCM, which the reader does not take.
  adpcm[20] = 0x11;
  const struct {
    const char* name;
    Bytes bytes;
    bool ok;
  } cases[] = {{"good", good, true},     {"no-riff", noRiff, true},
               {"no-fmt", noFmt, false}, {"adpcm", adpcm, false},
               {"short", audio_test::Slice(good, 0, 30), false}};
  for (const auto& c : cases) {
    audio_test::WriteFile(dir.File(c.name), c.bytes);
    CWaveReader reader;
    EXPECT_EQ(reader.ReadHeader(dir.File(c.name).c_str()), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(reader.GetSampleRate(), 22050);
    }
  }
  CWaveReader reader;
  EXPECT_FALSE(reader.ReadHeader(dir.File("missing").c_str()));
  // The reader's two flags keep what its construction gave them.
  EXPECT_TRUE(reader.ReadHeader(dir.File("good").c_str()));
  EXPECT_TRUE(reader.FirstFlag());
  EXPECT_FALSE(reader.SecondFlag());
}

namespace {

// The declared size is separate from the body so that tests can lie about it. No pad byte is added
// after an odd body; the caller supplies it.
Bytes Chunk(const char* id, uint32_t declared, const Bytes& body) {
  Bytes b;
  audio_test::PutText(b, id);
  audio_test::PutLe32(b, declared);
  audio_test::Append(b, body);
  return b;
}

// A PCM header (RIFF size patched to `riffSize`, or the real one when 0) and chunks.
Bytes WaveWithChunks(const std::vector<Bytes>& chunks, uint32_t riffSize = 0, int formatExtra = -1) {
  Bytes b = audio_test::PcmWav({}, 16000, formatExtra);
  b.resize(b.size() - 8);  // drop the empty data chunk
  for (const Bytes& c : chunks) audio_test::Append(b, c);
  // The RIFF size leaves out the first 8 bytes, the id and the size field itself.
  const uint32_t riff = riffSize ? riffSize : static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return b;
}

}  // namespace

TEST(CWaveReader, LoadFileJoinsDataChunksAndSkipsOthers) {
  TempDir dir;
  // The 51-byte chunk has an odd length, so a zero byte follows it in the file. The walk must step
  // over that byte to find the next chunk, and must not join it: the result is 151 bytes.
  const Bytes a(100, 1), b(51, 2);
  audio_test::WriteFile(dir.File("a.wav"),
                        WaveWithChunks({Chunk("data", 100, a), Chunk("LIST", 3, {9, 9, 9, 0}), Chunk("data", 51, b),
                                        Bytes{0}, Chunk("note", 2, {7, 7})},
                                       0, 2));
  CWaveReader reader;
  EXPECT_FALSE(reader.HasData());
  ASSERT_TRUE(reader.LoadFile(dir.File("a.wav").c_str()));
  ASSERT_TRUE(reader.HasData());
  Bytes joined = a;
  audio_test::Append(joined, b);
  EXPECT_EQ(Bytes(reader.data(), reader.data() + reader.dataBytes()), joined);
  reader.Free();
  EXPECT_FALSE(reader.HasData());
  EXPECT_FALSE(reader.LoadFile(dir.File("missing.wav").c_str()));
}

// Chunk sizes from the file used to be trusted: a huge size seeked backwards for ever
// and a data chunk longer than the file was taken at its word.
TEST(CWaveReader, LoadFileWalksChunkSizesWithinTheFile) {
  TempDir dir;
  const Bytes a(64, 1), b(40, 2);
  // The last member is what must be loaded. A size of 0xFFFFFFF0 ends the walk, so the chunk
  // behind it is not reached; a data chunk declared as 0x7FFFFFFF gives the 40 bytes that exist,
  // 104 in all. A RIFF size of 108 equals the offset where the first data chunk ends, and the
  // second is left out.
  const struct {
    const char* name;
    Bytes file;
    Bytes data;
  } cases[] = {
      {"huge chunk size", WaveWithChunks({Chunk("data", 64, a), Chunk("LIST", 0xFFFFFFF0u, Bytes(16, 0)),
                                          Chunk("data", 40, b)}),
       a},
      {"data longer than the file", WaveWithChunks({Chunk("data", 64, a), Chunk("data", 0x7FFFFFFF, b)}),
       [&] {
         Bytes j = a;
         audio_test::Append(j, b);
         return j;
       }()},
      {"RIFF size past the end", WaveWithChunks({Chunk("data", 64, a)}, 0xFFFFFFF0u), a},
      {"RIFF size ends the walk", WaveWithChunks({Chunk("data", 64, a), Chunk("data", 40, b)}, 36 + 8 + 64), a},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    audio_test::WriteFile(dir.File("a.wav"), c.file);
    CWaveReader reader;
    // A false size shortens the result but does not make the load fail.
    ASSERT_TRUE(reader.LoadFile(dir.File("a.wav").c_str()));
    EXPECT_EQ(Bytes(reader.data(), reader.data() + reader.dataBytes()), c.data);
  }
}
