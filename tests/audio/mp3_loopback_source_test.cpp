#include "audio/mp3_loopback_recording_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "audio/mpa_frame_walker.h"
#include "capture_test_util.h"

namespace {

using capture_test::Bytes;
using namespace std::chrono_literals;

TEST(Mp3EncoderSettings, AreTheSourcesFixedSettings) {
  const Mp3EncoderSettings s;
  EXPECT_EQ(s.inSampleRate, 44100);
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.bitrateKbps, 192);
  EXPECT_EQ(s.quality, 4);
  EXPECT_EQ(s.samplesPerCall, 480);
}

class Mp3LoopbackSourceThreads : public ::testing::Test {
 protected:
  // One second of a stereo output at `rate`: `hz` on the left, another tone on the right.
  Bytes Capture(int rate, double hz) {
    platform::FakeLoopbackScript script;
    script.mix = platform::Pcm16Format(rate, 2);
    script.frames = capture_test::Interleave16(
        {audio_test::Sine(rate, hz, 12000, rate), audio_test::Sine(rate, 2 * hz + 333, 12000, rate)});
    devices_.UseLoopback(script);
    capture_test::RecordingSession session;
    auto source = std::make_unique<VQMp3LoopbackRecordingSource>(&session);
    char** data = nullptr;
    int* length = nullptr;
    EXPECT_EQ(source->Open(nullptr, 0, &data, &length), 0);
    EXPECT_TRUE(devices_.log->WaitDrained(10s));
    EXPECT_TRUE(session.WaitForBytes(30 * 626, 10s));
    EXPECT_EQ(source->ReadFrame(), 1000000);
    EXPECT_EQ(*length, 0);
    source.reset();  // the capture thread has ended: the stream is complete
    return session.Joined();
  }
  capture_test::FakeDevices devices_;
};

// Frame after frame from the first byte; only the frame that the encoder was writing
// when the capture stopped may be cut short.
TEST_F(Mp3LoopbackSourceThreads, StreamIsWholeMpeg1LayerThreeFramesOfTheSetBitRate) {
  const Bytes mp3 = Capture(44100, 1000);
  ASSERT_GT(mp3.size(), 30u * 626);
  size_t at = 0;
  int frames = 0;
  while (at + 4 <= mp3.size()) {
    const auto h = ParseMpaFrameHeader(&mp3[at]);
    ASSERT_TRUE(h.has_value()) << "no frame header at byte " << at;
    EXPECT_EQ(h->version, 1);
    EXPECT_EQ(h->layer, 3);
    EXPECT_EQ(h->bitrateKbps, 192);
    EXPECT_EQ(h->sampleRate, 44100);
    at += static_cast<size_t>(h->frameBytes);
    ++frames;
  }
  EXPECT_LT(at - mp3.size(), 627u) << "the stream ends short of its last frame's start";
  EXPECT_GE(frames, 30);
}

// The decoded stream holds the left channel's tone at its own frequency, also when the
// output mixes at another rate than the encoder's.
TEST_F(Mp3LoopbackSourceThreads, DecodesBackToTheLeftChannelsTone) {
  REQUIRE_COMMAND("lame");
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    audio_test::TempDir dir;
    audio_test::WriteFile(dir.File("out.mp3"), Capture(rate, 1000));
    ASSERT_EQ(audio_test::Run("lame --quiet --decode " + audio_test::Quoted(dir.File("out.mp3")) + " " +
                              audio_test::Quoted(dir.File("out.wav"))),
              0);
    int decodedRate = 0;
    const std::vector<int16_t> pcm = capture_test::WavSamples(audio_test::ReadFile(dir.File("out.wav")), &decodedRate);
    EXPECT_EQ(decodedRate, 44100);
    EXPECT_GT(pcm.size(), 30u * 1152);
    EXPECT_NEAR(capture_test::ToneFrequency(pcm, decodedRate), 1000.0, 5.0);
  }
}

TEST_F(Mp3LoopbackSourceThreads, DeletingASourceThatNeverStartedReturnsAtOnce) {
  devices_.UseLoopback(platform::FakeLoopbackScript{});
  capture_test::RecordingSession session;
  { VQMp3LoopbackRecordingSource source(&session); }
  EXPECT_EQ(devices_.log->created.load(), 0);
}

}  // namespace
