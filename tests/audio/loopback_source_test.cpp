#include "audio/loopback_recording_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "audio/loopback_capture.h"
#include "audio/mix_format.h"
#include "capture_test_util.h"

namespace {

using capture_test::Bytes;
using namespace std::chrono_literals;

platform::WaveFormat FloatFormat(uint16_t tag, int rate, int channels) {
  platform::WaveFormat f;
  f.formatTag = tag;
  f.channels = static_cast<uint16_t>(channels);
  f.samplesPerSec = static_cast<uint32_t>(rate);
  f.bitsPerSample = 32;
  f.blockAlign = static_cast<uint16_t>(channels * 4);
  f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
  if (tag == platform::kWaveFormatExtensible) {
    f.cbSize = 22;
    f.validBitsPerSample = 32;
    f.subFormat = platform::WaveSubFormat::kIeeeFloat;
  }
  return f;
}

TEST(CoerceMixFormatToPcm16, FloatBecomesSixteenBitPcmOfTheSameShape) {
  platform::WaveFormat f = FloatFormat(platform::kWaveFormatIeeeFloat, 48000, 2);
  ASSERT_TRUE(CoerceMixFormatToPcm16(&f));
  EXPECT_EQ(f.formatTag, platform::kWaveFormatPcm);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSec, 48000u);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(f.blockAlign, 4);
  EXPECT_EQ(f.avgBytesPerSec, 192000u);

  platform::WaveFormat e = FloatFormat(platform::kWaveFormatExtensible, 44100, 6);
  ASSERT_TRUE(CoerceMixFormatToPcm16(&e));
  EXPECT_EQ(e.formatTag, platform::kWaveFormatExtensible);
  EXPECT_EQ(e.subFormat, platform::WaveSubFormat::kPcm);
  EXPECT_EQ(e.validBitsPerSample, 16);
  EXPECT_EQ(e.blockAlign, 12);
  EXPECT_EQ(e.avgBytesPerSec, 12u * 44100);
}

TEST(CoerceMixFormatToPcm16, IntegerFormatsAreLeftAlone) {
  platform::WaveFormat pcm16 = platform::Pcm16Format(48000, 2);
  platform::WaveFormat pcm24 = platform::Pcm16Format(48000, 2);
  pcm24.bitsPerSample = 24;
  pcm24.blockAlign = 6;
  for (platform::WaveFormat f : {pcm16, pcm24}) {
    const platform::WaveFormat before = f;
    EXPECT_FALSE(CoerceMixFormatToPcm16(&f));
    EXPECT_EQ(f.bitsPerSample, before.bitsPerSample);
    EXPECT_EQ(f.blockAlign, before.blockAlign);
  }
}

// A loopback source whose pushes leave the ring alone, so that a test can read it.
class RingProbe : public VQLoopbackRecordingSource {
 public:
  RingProbe() : VQLoopbackRecordingSource(nullptr) { SetSampleRate(48000); }
  int PushFrames() override { return 0; }
  std::vector<int16_t> TakeRing() {
    std::vector<int16_t> s(static_cast<size_t>(ring_.GetUsed() / 2));
    ring_.Read(s.data(), static_cast<int>(s.size() * 2));
    return s;
  }
};

// Frames whose channel c of frame i is 1000 x c + i (sample bytes as given).
Bytes NumberedFrames(int frames, int channels, int sampleBytes) {
  Bytes b;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const int16_t v = static_cast<int16_t>(1000 * c + i);
      for (int k = 0; k < sampleBytes - 2; ++k) b.push_back(0x5A);  // low bytes below 16 bits
      audio_test::PutLe16(b, static_cast<uint16_t>(v));
    }
  return b;
}

TEST(LoopbackCaptureSink, KeepsChannelZeroOfEveryFrameWhateverTheShape) {
  struct Case {
    int channels;
    int bits;
  };
  for (const Case& c : {Case{2, 16}, Case{1, 16}, Case{6, 16}, Case{2, 24}, Case{2, 32}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits");
    RingProbe source;
    LoopbackCaptureSink sink(&source);
    platform::WaveFormat f = platform::Pcm16Format(48000, c.channels);
    f.bitsPerSample = static_cast<uint16_t>(c.bits);
    f.blockAlign = static_cast<uint16_t>(c.channels * c.bits / 8);
    ASSERT_EQ(sink.SetFormat(f), 0);
    const Bytes packet = NumberedFrames(480, c.channels, c.bits / 8);
    bool done = false;
    sink.OnData(packet.data(), static_cast<int>(packet.size()), &done);
    const std::vector<int16_t> ring = source.TakeRing();
    ASSERT_EQ(ring.size(), 480u);
    for (int i = 0; i < 480; ++i) ASSERT_EQ(ring[i], i) << "frame " << i;
    EXPECT_FALSE(done);
  }
}

TEST(LoopbackCaptureSink, APacketLargerThanTheRingLeavesItsNewestSamples) {
  RingProbe source;
  LoopbackCaptureSink sink(&source);
  ASSERT_EQ(sink.SetFormat(platform::Pcm16Format(48000, 2)), 0);
  const int frames = 30000;  // 60,000 bytes of channel 0 for a ring of 40,400
  const Bytes packet = NumberedFrames(frames, 2, 2);
  bool done = false;
  sink.OnData(packet.data(), static_cast<int>(packet.size()), &done);
  const std::vector<int16_t> ring = source.TakeRing();
  ASSERT_EQ(ring.size(), 20200u);
  EXPECT_EQ(ring.front(), static_cast<int16_t>(frames - 20200));
  EXPECT_EQ(ring.back(), static_cast<int16_t>(frames - 1));
}

TEST(LoopbackCaptureSink, RefusesFormatsItCannotRead) {
  RingProbe source;
  LoopbackCaptureSink sink(&source);
  platform::WaveFormat f = FloatFormat(platform::kWaveFormatIeeeFloat, 48000, 2);
  EXPECT_EQ(sink.SetFormat(f), -1);
  f = platform::Pcm16Format(48000, 2);
  f.blockAlign = 2;  // smaller than two 16-bit samples
  EXPECT_EQ(sink.SetFormat(f), -1);
}

class LoopbackSourceThreads : public ::testing::Test {
 protected:
  // A stereo output at `rate` whose left channel is `left` and right channel another tone.
  void UseOutput(const std::vector<int16_t>& left, int rate) {
    platform::FakeLoopbackScript script;
    script.mix = FloatFormat(platform::kWaveFormatIeeeFloat, rate, 2);
    const std::vector<int16_t> right = audio_test::Sine(static_cast<int>(left.size()), 3100, 5000, rate);
    script.frames = capture_test::Interleave16({left, right});
    devices_.UseLoopback(script);
  }
  capture_test::FakeDevices devices_;
  capture_test::RecordingSession session_;
  char** frame_data_ = nullptr;
  int* frame_length_ = nullptr;
};

TEST_F(LoopbackSourceThreads, PushesTheAdpcmOfTheLeftChannelOnly) {
  const std::vector<int16_t> left = audio_test::Sine(10 * 505 + 77, 440, 12000, 44100);
  UseOutput(left, 44100);
  VQLoopbackRecordingSource source(&session_);
  source.SetSampleRate(44100);
  ASSERT_EQ(source.Open(nullptr, 0, &frame_data_, &frame_length_), 0);
  const Bytes expected = capture_test::ExpectedAdpcm(left);
  ASSERT_TRUE(session_.WaitForBytes(expected.size(), 10s));
  EXPECT_EQ(session_.Joined(), expected);
  for (const Bytes& f : session_.Frames()) EXPECT_EQ(f.size(), 256u);
  EXPECT_EQ(source.ReadFrame(), 1000000);
  EXPECT_EQ(*frame_length_, 0);
  EXPECT_EQ(devices_.log->LastFormat().bitsPerSample, 16);
}

TEST_F(LoopbackSourceThreads, AnOutputAtAnotherRateIsResampledToTheSourceRate) {
  UseOutput(audio_test::Sine(48000 / 2, 1000, 12000, 48000), 48000);
  VQLoopbackRecordingSource source(&session_);
  source.SetSampleRate(44100);
  ASSERT_EQ(source.Open(nullptr, 0, &frame_data_, &frame_length_), 0);
  ASSERT_TRUE(devices_.log->WaitDrained(10s));
  ASSERT_TRUE(session_.WaitForBytes(40 * 256, 10s));
  const std::vector<int16_t> pcm = capture_test::DecodeAdpcm(session_.Joined());
  EXPECT_NEAR(capture_test::ToneFrequency(pcm, 44100), 1000.0, 5.0);
}

TEST_F(LoopbackSourceThreads, AReopenStartsNoSecondCaptureAndNoneOutlivesTheSource) {
  UseOutput(audio_test::Sine(4410, 440, 12000, 44100), 44100);
  auto source = std::make_unique<VQLoopbackRecordingSource>(&session_);
  source->SetSampleRate(44100);
  ASSERT_EQ(source->Open(nullptr, 0, &frame_data_, &frame_length_), 0);
  ASSERT_EQ(source->Open(nullptr, 0, &frame_data_, &frame_length_), 0);
  ASSERT_TRUE(session_.WaitForBytes(256, 10s));
  auto destroyed = std::async(std::launch::async, [&] { source.reset(); });
  ASSERT_EQ(destroyed.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(devices_.log->created.load(), 1);
  EXPECT_EQ(devices_.log->closed.load(), 1);
  EXPECT_EQ(devices_.log->running.load(), 0);
}

TEST_F(LoopbackSourceThreads, DeletingASourceThatNeverStartedReturnsAtOnce) {
  UseOutput({}, 44100);
  { VQLoopbackRecordingSource source(&session_); }
  EXPECT_EQ(devices_.log->created.load(), 0);
}

TEST_F(LoopbackSourceThreads, AFailingDeviceEndsTheCaptureQuietly) {
  platform::FakeLoopbackScript script;
  script.frames = capture_test::Interleave16({audio_test::Sine(48000, 440, 9000, 48000),
                                              audio_test::Sine(48000, 440, 9000, 48000)});
  script.failAfterPackets = 3;
  devices_.UseLoopback(script);
  VQLoopbackRecordingSource source(&session_);
  source.SetSampleRate(48000);
  ASSERT_EQ(source.Open(nullptr, 0, &frame_data_, &frame_length_), 0);
  // Three packets of 240 frames: 1,440 bytes, one block.
  ASSERT_TRUE(session_.WaitForBytes(256, 10s));
  EXPECT_FALSE(devices_.log->WaitDrained(200ms));
  EXPECT_EQ(session_.Joined().size(), 256u);
}

}  // namespace
