/*
 * Runs the microphone source against a scripted capture device and checks the ADPCM blocks it
 * hands out. PCM enters the source's ring, from the device or straight through OnData, and
 * ReadFrame turns 1010 bytes of it into one 256-byte block. The block is read through the two
 * pointers that Open fills in, so a test opens first and looks at them after ReadFrame. Tests that
 * read a scripted signal wait until it is drained, because ReadFrame answers a ring short of one
 * block with 1 and an empty frame.
 */
#include "audio/wave_in_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "capture_test_util.h"

namespace {

using capture_test::Bytes;
using namespace std::chrono_literals;

// Where a source shows its current block. Payload needs an Open that succeeded, since the pointers
// are null until then. ReadFrame changes what they point at, so Payload returns a copy that
// survives the next read.
struct OpenedFrame {
  char** data = nullptr;
  int* length = nullptr;
  Bytes Payload() const { return Bytes(*data, *data + *length); }
};

int OpenSource(VQWaveInSource& source, OpenedFrame* frame) {
  return source.Open(nullptr, 0, &frame->data, &frame->length);
}

// A microphone that delivers `pcm` at real time and nothing after it.
class WaveInSourceThreads : public ::testing::Test {
 protected:
  void UsePcm(std::vector<int16_t> pcm) {
    platform::FakeCaptureScript script;
    script.pcm = std::move(pcm);
    devices_.UseMicrophone(script);
  }
  capture_test::FakeDevices devices_;
};

TEST_F(WaveInSourceThreads, BlocksAreTheBlockCoderOverTheCapturedPcmWithTheIndexCarried) {
  // Six whole blocks and a partial seventh, which never leaves.
  const std::vector<int16_t> pcm = audio_test::Sine(6 * 505 + 300, 1000, 8000, 16000);
  UsePcm(pcm);
  VQWaveInSource source(nullptr);
  OpenedFrame frame;
  ASSERT_EQ(OpenSource(source, &frame), 0);
  ASSERT_TRUE(devices_.log->WaitDrained(10s));

  Bytes blocks;
  for (int i = 0; i < 6; ++i) {
    // 505 samples at 16 kHz last 31,562.5 us, returned without the half.
    ASSERT_EQ(source.ReadFrame(), 31562) << "block " << i;
    ASSERT_EQ(*frame.length, 256);
    const Bytes b = frame.Payload();
    blocks.insert(blocks.end(), b.begin(), b.end());
  }
  // The expectation codes the whole signal in one go, so a coder that restarted its step index at
  // each block would not match.
  EXPECT_EQ(blocks, capture_test::ExpectedAdpcm(pcm));
  EXPECT_EQ(source.ReadFrame(), 1);
  EXPECT_EQ(*frame.length, 0);
  // 3330 samples are 6660 bytes, of which six blocks took 6060.
  EXPECT_EQ(source.BufferedBytes(), 600);
}

// A session that falls behind its device loses the oldest audio, never the newest: of
// 2 s handed out at once (as a sound server may hand out a fragment) the ring keeps
// the last 40,400 bytes, and the blocks are the coder over exactly those samples, each
// once and in order.
TEST_F(WaveInSourceThreads, AReaderThatFallsBehindGetsTheNewestAudioWholeAndInOrder) {
  const std::vector<int16_t> pcm = audio_test::Sine(32000, 440, 8000, 16000);
  platform::FakeCaptureScript script;
  script.pcm = pcm;
  script.pace = 1e6;
  devices_.UseMicrophone(script);
  VQWaveInSource source(nullptr);
  OpenedFrame frame;
  ASSERT_EQ(OpenSource(source, &frame), 0);
  ASSERT_TRUE(devices_.log->WaitDrained(10s));
  // 64,000 bytes went in, so the oldest 23,600 were dropped and the ring is exactly full.
  ASSERT_EQ(source.BufferedBytes(), VQWaveInSource::kRingBytes);

  const size_t kept = VQWaveInSource::kRingBytes / 2;  // samples: 40 whole blocks
  Bytes blocks;
  for (size_t i = 0; i < kept / 505; ++i) {
    ASSERT_EQ(source.ReadFrame(), 31562) << "block " << i;
    audio_test::Append(blocks, frame.Payload());
  }
  EXPECT_EQ(source.ReadFrame(), 1);
  // The expected coder starts fresh at the first kept sample, which matches only if the dropped
  // audio never touched the coder's state.
  EXPECT_EQ(blocks, capture_test::ExpectedAdpcm(std::vector<int16_t>(pcm.end() - kept, pcm.end())));
}

TEST_F(WaveInSourceThreads, OpensTheDeviceAsSixteenBitMonoAtTheSetRate) {
  UsePcm({});
  VQWaveInSource source(nullptr);
  source.SetSampleRate(8000);
  OpenedFrame frame;
  ASSERT_EQ(OpenSource(source, &frame), 0);
  const platform::WaveFormat f = devices_.log->LastFormat();
  EXPECT_EQ(f.formatTag, platform::kWaveFormatPcm);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.samplesPerSec, 8000u);
  EXPECT_EQ(f.avgBytesPerSec, 16000u);
  EXPECT_EQ(f.blockAlign, 2);
  EXPECT_EQ(f.bitsPerSample, 16);
}

TEST_F(WaveInSourceThreads, AReopenKeepsTheRunningDevice) {
  UsePcm(audio_test::Sine(505, 500, 8000, 16000));
  VQWaveInSource source(nullptr);
  OpenedFrame frame;
  ASSERT_EQ(OpenSource(source, &frame), 0);
  ASSERT_EQ(OpenSource(source, &frame), 0);
  EXPECT_EQ(devices_.log->created.load(), 1);
  EXPECT_EQ(devices_.log->started.load(), 1);
}

TEST_F(WaveInSourceThreads, OneThousandTenBufferedBytesMakeOneBlockOneByteLessNone) {
  platform::FakeCaptureScript silent;
  // The device stays silent, so the ring holds just what OnData puts there.
  silent.deliver = false;
  devices_.UseMicrophone(silent);
  const std::vector<int16_t> pcm = audio_test::Sine(505, 700, 9000, 16000);
  struct Case {
    int bytes;
    int duration;
    int length;
  };
  for (const Case& c : {Case{1009, 1, 0}, Case{1010, 31562, 256}}) {
    SCOPED_TRACE(c.bytes);
    // A new source for each case, or the 1009 bytes left by the first would count towards the
    // second.
    VQWaveInSource source(nullptr);
    OpenedFrame frame;
    ASSERT_EQ(OpenSource(source, &frame), 0);
    source.OnData(pcm.data(), c.bytes);
    EXPECT_EQ(source.ReadFrame(), c.duration);
    EXPECT_EQ(*frame.length, c.length);
    // A block uses up 1010 bytes: 1010 - 256 * 1010 / 256 = 0, while without a block 1009 - 0 =
    // 1009 stay buffered.
    EXPECT_EQ(source.BufferedBytes(), c.bytes - c.length * 1010 / 256);
  }
}

TEST_F(WaveInSourceThreads, ADeviceThatCannotOpenOrStartFailsTheOpen) {
  struct Case {
    const char* name;
    bool failOpen;
    bool failStart;
    int rate;
  };
  // The last case has a device that would open and start, so the rate alone makes Open fail.
  for (const Case& c : {Case{"open fails", true, false, 16000}, Case{"start fails", false, true, 16000},
                        Case{"rate 0", false, false, 0}}) {
    SCOPED_TRACE(c.name);
    platform::FakeCaptureScript script;
    script.failOpen = c.failOpen;
    script.failStart = c.failStart;
    devices_.UseMicrophone(script);
    VQWaveInSource source(nullptr);
    source.SetSampleRate(c.rate);
    OpenedFrame frame;
    EXPECT_EQ(OpenSource(source, &frame), -1);
  }
}

// The destructor must not wait for a buffer that never comes: a device that opened but
// never started, or one that started and delivers nothing.
TEST_F(WaveInSourceThreads, DestructorReturnsWhenTheDeviceNeverDelivers) {
  for (bool failStart : {true, false}) {
    SCOPED_TRACE(failStart ? "never started" : "started, silent");
    platform::FakeCaptureScript script;
    script.failStart = failStart;
    script.deliver = false;
    devices_.UseMicrophone(script);
    auto source = std::make_unique<VQWaveInSource>(nullptr);
    OpenedFrame frame;
    // The result is left unchecked because a failed start makes Open fail, and the destructor has
    // to return after either outcome.
    OpenSource(*source, &frame);
    // Destroyed on another thread, so that the test can time it and report a destructor that takes
    // longer than five seconds.
    auto destroyed = std::async(std::launch::async, [&] { source.reset(); });
    ASSERT_EQ(destroyed.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(devices_.log->running.load(), 0);
  }
}

TEST_F(WaveInSourceThreads, PushFramesHandsOneBlockToTheSession) {
  platform::FakeCaptureScript silent;
  silent.deliver = false;
  devices_.UseMicrophone(silent);
  capture_test::RecordingSession session;
  VQWaveInSource source(&session);
  OpenedFrame frame;
  ASSERT_EQ(OpenSource(source, &frame), 0);
  const std::vector<int16_t> pcm = audio_test::Sine(1010, 700, 9000, 16000);
  // Two whole blocks are buffered, and one call hands over just the first of them.
  source.OnData(pcm.data(), 2020);
  EXPECT_EQ(source.PushFrames(), 1010);
  ASSERT_EQ(session.Frames().size(), 1u);
  EXPECT_EQ(session.Joined(), capture_test::ExpectedAdpcm(std::vector<int16_t>(pcm.begin(), pcm.begin() + 505)));
}

}  // namespace
