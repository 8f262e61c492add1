// The PulseAudio backends against a daemon of the test's own: the microphone records
// its sine source, the loopback records what is played into its null sink.
#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "../audio/capture_test_util.h"
#include "audio/loopback_capture.h"
#include "audio/loopback_recording_source.h"
#include "audio/mix_format.h"
#include "audio/mp3_loopback_recording_source.h"
#include "audio/wave_in_source.h"
#include "platform/pulse_audio_devices.h"
#include "pulse_daemon.h"

// The PulseAudio client libraries synchronise their own threads with atomics that the
// thread sanitizer does not see (they are not built for it); what they do inside is
// not judged here.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libpulse.so.0\n"
         "called_from_lib:libpulse-simple.so.0\n"
         "called_from_lib:libpulsecommon-16.1.so\n"
         "race:libpulse.so.0\n"
         "race:libpulsecommon-16.1.so\n";
}

namespace {

using namespace std::chrono_literals;

constexpr double kToneHz = 1000;
// A stop is seen after the fragment being read; the daemon's sine source hands out
// fragments of 2 s, so the bound allows for one such fragment.
constexpr auto kStopBound = 5s;

// Plays a stereo tone into the default sink until it is destroyed.
class TonePlayer {
 public:
  explicit TonePlayer(const std::string& server) {
    pa_sample_spec spec{PA_SAMPLE_S16LE, pulse_test::kSinkRate, 2};
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "mc_tests", PA_STREAM_PLAYBACK, nullptr, "tone", &spec, nullptr,
                            nullptr, &error);
    if (stream_) thread_ = std::thread([this] { Play(); });
  }
  ~TonePlayer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (stream_) pa_simple_free(stream_);
  }
  bool ok() const { return stream_ != nullptr; }

 private:
  void Play() {
    const int frames = pulse_test::kSinkRate / 100;
    const std::vector<int16_t> tone = audio_test::Sine(pulse_test::kSinkRate, kToneHz, 12000, pulse_test::kSinkRate);
    std::vector<int16_t> chunk(static_cast<size_t>(frames) * 2);
    size_t at = 0;
    int error = 0;
    while (!stop_) {  // a second of tone holds a whole number of periods, so it repeats seamlessly
      for (int i = 0; i < frames; ++i, at = (at + 1) % tone.size()) chunk[2 * i] = chunk[2 * i + 1] = tone[at];
      if (pa_simple_write(stream_, chunk.data(), chunk.size() * 2, &error) != 0) return;
    }
  }
  pa_simple* stream_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class PulseBackendThreads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(daemon_.running()) << daemon_.error(); }
  void TearDown() override {
    platform::SetCaptureDeviceFactoryForTest(nullptr);
    platform::SetLoopbackDeviceFactoryForTest(nullptr);
  }
  void UseDaemonDevices() {
    const std::string server = daemon_.server();
    platform::SetCaptureDeviceFactoryForTest([server] { return std::make_unique<platform::PulseCaptureDevice>(server); });
    platform::SetLoopbackDeviceFactoryForTest(
        [server] { return std::make_unique<platform::PulseLoopbackDevice>(server); });
  }
  // A PCM loopback source at 44.1 kHz on the daemon's sink, pushing to `session`.
  std::unique_ptr<VQLoopbackRecordingSource> OpenLoopbackSource(capture_test::RecordingSession* session) {
    UseDaemonDevices();
    auto source = std::make_unique<VQLoopbackRecordingSource>(session);
    source->SetSampleRate(44100);
    char** data = nullptr;
    int* length = nullptr;
    EXPECT_EQ(source->Open(nullptr, 0, &data, &length), 0);
    return source;
  }
  pulse_test::PulseDaemon daemon_;
};

// Gathers what a device hands out, with an event for "so many samples".
class SampleCollector {
 public:
  void Add(const short* pcm, int bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    samples_.insert(samples_.end(), pcm, pcm + bytes / 2);
    grew_.notify_all();
  }
  bool WaitFor(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(mutex_);
    return grew_.wait_for(hold, timeout, [&] { return samples_.size() >= count; });
  }
  std::vector<int16_t> Samples() {
    std::lock_guard<std::mutex> hold(mutex_);
    return samples_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable grew_;
  std::vector<int16_t> samples_;
};

TEST_F(PulseBackendThreads, MicrophoneRecordsTheDefaultSourceAtTheRequestedRateAndStops) {
  for (int rate : {8000, 16000, 44100}) {
    SCOPED_TRACE(rate);
    platform::PulseCaptureDevice device(daemon_.server());
    SampleCollector got;
    ASSERT_TRUE(device.Open(platform::Pcm16Format(rate, 1), 256, [&](const short* pcm, int bytes) {
      EXPECT_LE(bytes, 256);
      got.Add(pcm, bytes);
    }));
    ASSERT_TRUE(device.Start());
    ASSERT_TRUE(got.WaitFor(static_cast<size_t>(rate), 10s));
    auto stopped = std::async(std::launch::async, [&] { device.Stop(); });
    ASSERT_EQ(stopped.wait_for(kStopBound), std::future_status::ready);
    const size_t afterStop = got.Samples().size();
    // The sine source's tone at its own frequency means the samples come at `rate`.
    EXPECT_NEAR(capture_test::ToneFrequency(got.Samples(), rate, 1000), pulse_test::kSineSourceHz, 3.0);
    device.Close();
    EXPECT_EQ(got.Samples().size(), afterStop);
  }
}

TEST_F(PulseBackendThreads, MicrophoneRefusesWhatItCannotRecord) {
  platform::PulseCaptureDevice device(daemon_.server());
  auto ignore = [](const short*, int) {};
  EXPECT_FALSE(device.Open(platform::Pcm16Format(0, 1), 256, ignore));
  EXPECT_FALSE(device.Open(platform::Pcm16Format(16000, 1), 255, ignore));
  platform::PulseCaptureDevice nowhere("unix:/nonexistent/native");
  EXPECT_FALSE(nowhere.Open(platform::Pcm16Format(16000, 1), 256, ignore));
}

// The source, watched: its ring is given the first `kept` samples that the device
// records and nothing after them, and the collector keeps a copy of what it was given.
// (The daemon's sine source hands out 2 s at once, more than the ring holds: given all
// of it, the ring drops the oldest audio while the blocks are read, as it should.)
class WatchedWaveInSource : public VQWaveInSource {
 public:
  explicit WatchedWaveInSource(size_t kept) : VQWaveInSource(nullptr), kept_(kept) {}
  ~WatchedWaveInSource() override { StopCapture(); }
  void OnData(const short* pcm, int bytes) override {
    const size_t n = std::min(kept_ - given_, static_cast<size_t>(bytes / 2));
    if (n == 0) return;
    given_ += n;
    VQWaveInSource::OnData(pcm, static_cast<int>(n * 2));
    collector.Add(pcm, static_cast<int>(n * 2));
  }
  SampleCollector collector;

 private:
  const size_t kept_;
  size_t given_ = 0;  // on the device's thread
};

TEST_F(PulseBackendThreads, MicrophoneSourceGivesBlocksOfTheSourceAndEndsWithinItsBound) {
  UseDaemonDevices();
  constexpr size_t kBlocks = 20;
  auto source = std::make_unique<WatchedWaveInSource>(kBlocks * 505);
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source->Open(nullptr, 0, &data, &length), 0);
  ASSERT_TRUE(source->collector.WaitFor(kBlocks * 505, 10s));
  capture_test::Bytes blocks;
  for (size_t i = 0; i < kBlocks; ++i) {
    ASSERT_EQ(source->ReadFrame(), 31562);
    ASSERT_EQ(*length, 256);
    blocks.insert(blocks.end(), *data, *data + 256);
  }
  EXPECT_EQ(source->ReadFrame(), 1);
  const std::vector<int16_t> recorded = source->collector.Samples();
  EXPECT_EQ(blocks, capture_test::ExpectedAdpcm(recorded)) << "every recorded sample once, in order";
  EXPECT_NEAR(capture_test::ToneFrequency(recorded, 16000, 1000), pulse_test::kSineSourceHz, 3.0);
  auto destroyed = std::async(std::launch::async, [&] { source.reset(); });
  ASSERT_EQ(destroyed.wait_for(kStopBound), std::future_status::ready);
}

TEST_F(PulseBackendThreads, LoopbackReportsTheSinksMixFormat) {
  platform::PulseLoopbackDevice device(daemon_.server());
  ASSERT_TRUE(device.Open());
  platform::WaveFormat mix = device.MixFormat();
  EXPECT_EQ(mix.formatTag, platform::kWaveFormatIeeeFloat);
  EXPECT_EQ(mix.channels, 2);
  EXPECT_EQ(mix.samplesPerSec, static_cast<uint32_t>(pulse_test::kSinkRate));
  ASSERT_TRUE(CoerceMixFormatToPcm16(&mix));
  ASSERT_TRUE(device.Start(mix));
  std::vector<uint8_t> packet;
  ASSERT_TRUE(device.ReadPacket(&packet));
  EXPECT_EQ(packet.size(), static_cast<size_t>(pulse_test::kSinkRate / 200 * 4));  // one tick: 5 ms
}

TEST_F(PulseBackendThreads, LoopbackSourceCapturesTheTonePlayedIntoTheSink) {
  TonePlayer player(daemon_.server());
  ASSERT_TRUE(player.ok());
  capture_test::RecordingSession session;
  auto source = OpenLoopbackSource(&session);
  ASSERT_TRUE(session.WaitForBytes(120 * 256, 10s));  // 1.4 s
  auto destroyed = std::async(std::launch::async, [&] { source.reset(); });
  ASSERT_EQ(destroyed.wait_for(kStopBound), std::future_status::ready);
  const std::vector<int16_t> pcm = capture_test::DecodeAdpcm(session.Joined());
  EXPECT_NEAR(capture_test::ToneFrequency(pcm, 44100), kToneHz, 5.0);
}

TEST_F(PulseBackendThreads, Mp3LoopbackSourceCapturesTheTonePlayedIntoTheSink) {
  REQUIRE_COMMAND("lame");
  UseDaemonDevices();
  TonePlayer player(daemon_.server());
  ASSERT_TRUE(player.ok());
  capture_test::RecordingSession session;
  auto source = std::make_unique<VQMp3LoopbackRecordingSource>(&session);
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(source->Open(nullptr, 0, &data, &length), 0);
  ASSERT_TRUE(session.WaitForBytes(50 * 626, 10s));  // 1.3 s
  source.reset();
  audio_test::TempDir dir;
  audio_test::WriteFile(dir.File("loop.mp3"), session.Joined());
  ASSERT_EQ(audio_test::Run("lame --quiet --decode " + audio_test::Quoted(dir.File("loop.mp3")) + " " +
                            audio_test::Quoted(dir.File("loop.wav"))),
            0);
  int rate = 0;
  const std::vector<int16_t> pcm = capture_test::WavSamples(audio_test::ReadFile(dir.File("loop.wav")), &rate);
  EXPECT_EQ(rate, 44100);
  EXPECT_NEAR(capture_test::ToneFrequency(pcm, rate), kToneHz, 5.0);
}

// Plays `seconds` of the tone on every channel (16-bit frames), then reports silence.
class ToneSink : public PlaybackSink {
 public:
  explicit ToneSink(double seconds) : seconds_(seconds) {}
  int SetFormat(const platform::WaveFormat& f) override {
    format_ = f;
    return f.bitsPerSample == 16 ? 0 : -1;
  }
  int OnData(uint8_t* data, int bytes, bool* done) override {
    const int frames = bytes / format_.blockAlign;
    const std::vector<int16_t> tone = audio_test::Sine(next_ + frames, kToneHz, 12000, static_cast<int>(format_.samplesPerSec));
    if (next_ >= seconds_ * format_.samplesPerSec) {
      *done = true;
      return 0;
    }
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < format_.channels; ++c)
        std::memcpy(data + i * format_.blockAlign + c * 2, &tone[static_cast<size_t>(next_ + i)], 2);
    next_ += frames;
    return 0;
  }

 private:
  double seconds_;
  platform::WaveFormat format_;
  int next_ = 0;
};

TEST_F(PulseBackendThreads, PlaybackLoopPlaysIntoTheSinkWhatItsLoopbackRecords) {
  capture_test::RecordingSession session;
  auto source = OpenLoopbackSource(&session);
  ToneSink sink(2.0);
  platform::PulsePlaybackDevice device(daemon_.server());
  auto played = std::async(std::launch::async, [&] { return LoopbackPlayback(&sink, &device); });
  ASSERT_EQ(played.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(played.get(), 0);
  source.reset();
  const std::vector<int16_t> pcm = capture_test::DecodeAdpcm(session.Joined());
  EXPECT_GT(pcm.size(), 44100u);
  EXPECT_NEAR(capture_test::ToneFrequency(pcm, 44100), kToneHz, 5.0);
}

}  // namespace
