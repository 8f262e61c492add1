// The capture sources on the fake devices: capture-to-block latency (from the device
// handing out the last sample of a block to the block reaching the session) at real
// time, the CPU time that a minute of audio costs each source, and the MP3 encoder's
// cost per second of audio. Prints figures; passes or fails nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/loopback_recording_source.h"
#include "audio/media_frame_sink.h"
#include "audio/mp3_encoder.h"
#include "audio/mp3_loopback_recording_source.h"
#include "audio/wave_in_source.h"
#include "platform/fake_audio_devices.h"

namespace {

using Clock = std::chrono::steady_clock;

// The peak of 9000 keeps every value well inside 16 bits, so the cast can't overflow. At 16,000 Hz
// one period of the tone is about 36.4 samples.
std::vector<int16_t> Tone(int count, int rate) {
  std::vector<int16_t> s(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) s[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440.0 * i / rate));
  return s;
}

// Writes each sample twice, low byte first, so a frame takes 4 bytes: 0x1234 becomes 34 12 34 12.
// This matches the two-channel 16-bit mix format that UseLoopback declares.
std::vector<uint8_t> Stereo(const std::vector<int16_t>& mono) {
  std::vector<uint8_t> b;
  b.reserve(mono.size() * 4);
  for (int16_t s : mono)
    for (int c = 0; c < 2; ++c) {
      b.push_back(static_cast<uint8_t>(s & 0xFF));
      b.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  return b;
}

// Counts the session's frames and when each arrived.
class TimingSession : public VQMediaFrameSink {
 public:
  int OnData(const char*, int len) override {
    std::lock_guard<std::mutex> hold(mutex_);
    arrivals.push_back(Clock::now());
    bytes += static_cast<size_t>(len);
    grew_.notify_all();
    return 0;
  }
  // Returns false on timeout. The predicate is tested before sleeping, so bytes that came in
  // before the call count too.
  bool WaitBytes(size_t n, std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> hold(mutex_);
    return grew_.wait_for(hold, timeout, [&] { return bytes >= n; });
  }
  std::vector<Clock::time_point> arrivals;
  size_t bytes = 0;

 private:
  std::mutex mutex_;
  std::condition_variable grew_;
};

// Notes when each block's last byte came into the ring.
template <typename Base>
class TimedSource : public Base {
 public:
  explicit TimedSource(VQMediaFrameSink* session) : Base(session) {}
  void OnData(const short* pcm, int bytes) override {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // A block is 505 samples of 2 bytes, 1010 in all. With 900 bytes written, 480 more make
      // 1380, so block 0 gets its time now; a call that completes two blocks records two times.
      const size_t before = written_ / 1010;
      written_ += static_cast<size_t>(bytes);
      for (size_t k = before; k < written_ / 1010; ++k) ready.push_back(Clock::now());
    }
    // Called after the times are taken, so the base's own work counts as latency, and after the
    // lock is released, so Ready() need not wait for that work.
    Base::OnData(pcm, bytes);
  }
  std::vector<Clock::time_point> Ready() {
    std::lock_guard<std::mutex> hold(mutex_);
    return ready;
  }

 private:
  std::mutex mutex_;
  size_t written_ = 0;
  std::vector<Clock::time_point> ready;
};

// Pairs the two lists by index, so block i must be the i-th entry in both. Entries beyond the
// shorter list are ignored, and an empty list prints a mean of 0.
void PrintLatency(const char* name, const std::vector<Clock::time_point>& ready,
                  const std::vector<Clock::time_point>& left) {
  const size_t n = std::min(ready.size(), left.size());
  double sum = 0, worst = 0;
  for (size_t i = 0; i < n; ++i) {
    const double us = std::chrono::duration<double, std::micro>(left[i] - ready[i]).count();
    sum += us;
    worst = std::max(worst, us);
  }
  std::printf("%-22s latency over %zu blocks: mean %.0f us, worst %.0f us\n", name, n, n ? sum / n : 0.0, worst);
}

// Processor time of the whole process, over all its threads, so the fake device's work is included
// and sleeping costs nothing.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::shared_ptr<platform::FakeDeviceLog> UseMicrophone(std::vector<int16_t> pcm, double pace) {
  auto log = std::make_shared<platform::FakeDeviceLog>();
  platform::FakeCaptureScript script;
  script.pcm = std::move(pcm);
  script.pace = pace;
  // The factory keeps its own copy of the script and shares the log with the caller. It has to be
  // installed before a source is opened, and stays until the next call replaces it.
  platform::SetCaptureDeviceFactoryForTest(
      [script, log] { return std::make_unique<platform::FakeCaptureDevice>(script, log); });
  return log;
}

std::shared_ptr<platform::FakeDeviceLog> UseLoopback(const std::vector<int16_t>& mono, int rate, double pace) {
  auto log = std::make_shared<platform::FakeDeviceLog>();
  platform::FakeLoopbackScript script;
  script.mix = platform::Pcm16Format(rate, 2);
  script.frames = Stereo(mono);
  script.pace = pace;
  platform::SetLoopbackDeviceFactoryForTest(
      [script, log] { return std::make_unique<platform::FakeLoopbackDevice>(script, log); });
  return log;
}

// The session's pull loop: a block when there is one, else another look after 1 ms.
void PullBlocks(VQWaveInSource& source, int blocks, std::vector<Clock::time_point>* left) {
  char** data = nullptr;
  int* length = nullptr;
  source.Open(nullptr, 0, &data, &length);
  // Ends only when enough blocks have come, so the script must hold at least that many. The 1 ms
  // sleep between looks can add to the measured latency.
  while (static_cast<int>(left->size()) < blocks) {
    source.ReadFrame();
    if (*length > 0)
      left->push_back(Clock::now());
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void MicrophoneLatency() {
  const int blocks = 100;  // 3.2 s
  UseMicrophone(Tone(blocks * 505, 16000), 1.0);
  TimedSource<VQWaveInSource> source(nullptr);
  std::vector<Clock::time_point> left;
  PullBlocks(source, blocks, &left);
  PrintLatency("microphone (pull)", source.Ready(), left);
}

void LoopbackLatency() {
  UseLoopback(Tone(44100 * 3, 44100), 44100, 1.0);
  // Declared before the source, so it is destroyed after the source that was given its address.
  TimingSession session;
  TimedSource<VQLoopbackRecordingSource> source(&session);
  source.SetSampleRate(44100);
  char** data = nullptr;
  int* length = nullptr;
  source.Open(nullptr, 0, &data, &length);
  // 200 blocks of 256 bytes stand for 101,000 samples, about 2.3 s of the 3 s tone.
  session.WaitBytes(200 * 256, std::chrono::seconds(10));
  PrintLatency("PCM loopback (push)", source.Ready(), session.arrivals);
}

void CpuPerMinute() {
  const double pace = 30;  // a minute of audio in 2 s
  {
    UseMicrophone(Tone(60 * 16000, 16000), pace);
    VQWaveInSource source(nullptr);
    std::vector<Clock::time_point> left;
    const double cpu0 = CpuSeconds();
    // 960,000 samples hold 1,900 whole blocks; the division drops the 500 samples left over, which
    // never fill a block.
    PullBlocks(source, 60 * 16000 / 505, &left);
    std::printf("%-22s CPU per minute of audio: %.1f ms\n", "microphone", (CpuSeconds() - cpu0) * 1000);
  }
  // The tag pointer only carries the source's type into the lambda; it is null and never
  // dereferenced.
  auto loopback = [&](auto* tag, const char* name, size_t bytes) {
    using Source = std::remove_pointer_t<decltype(tag)>;
    auto log = UseLoopback(Tone(60 * 44100, 44100), 44100, pace);
    TimingSession session;
    // Read after the tone and script are built, so their cost stays out. The inner scope destroys
    // the source before the second reading, which puts its shutdown in the figure.
    const double cpu0 = CpuSeconds();
    {
      Source source(&session);
      source.SetSampleRate(44100);
      char** data = nullptr;
      int* length = nullptr;
      source.Open(nullptr, 0, &data, &length);
      log->WaitDrained(std::chrono::seconds(30));
      session.WaitBytes(bytes, std::chrono::seconds(10));
    }
    std::printf("%-22s CPU per minute of audio: %.1f ms\n", name, (CpuSeconds() - cpu0) * 1000);
  };
  // Whole blocks only: 2,646,000 / 505 gives 5,239, times 256 is 1,341,184 bytes. Rounding up
  // would wait for a block that never fills.
  loopback(static_cast<VQLoopbackRecordingSource*>(nullptr), "PCM loopback", 60 * 44100 / 505 * 256);
  // 192 kbit/s is 24,000 bytes a second; the wait stops 2,000 bytes, about 83 ms, short of the
  // full minute.
  loopback(static_cast<VQMp3LoopbackRecordingSource*>(nullptr), "MP3 loopback", 60 * 24000 - 2000);
}

void Mp3EncodeCost() {
  const int seconds = 120;
  const std::vector<int16_t> pcm = Tone(seconds * 44100, 44100);
  const Mp3EncoderSettings settings;
  std::vector<uint8_t> out(static_cast<size_t>(settings.outputBytes));
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    Mp3Encoder encoder;
    encoder.Init(settings);
    const auto t0 = Clock::now();
    // Steps of 480 divide the 5,292,000 samples exactly into 11,025 calls, so no tail is skipped.
    // Init stays outside the timing, and the best of three runs is kept.
    for (size_t at = 0; at + 480 <= pcm.size(); at += 480)
      encoder.Encode(pcm.data() + at, pcm.data() + at, 480, out.data(), settings.outputBytes);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  // A best run of 0.6 s would print 5.00 ms and 200x. The rates in the label are fixed text, not
  // read from the settings.
  std::printf("MP3 encode (44.1 kHz mono, 192 kbit/s): %.2f ms per second of audio (%.0fx real time)\n",
              best * 1000 / seconds, seconds / best);
}

}  // namespace

int main() {
  MicrophoneLatency();
  LoopbackLatency();
  CpuPerMinute();
  Mp3EncodeCost();
  platform::SetCaptureDeviceFactoryForTest(nullptr);
  platform::SetLoopbackDeviceFactoryForTest(nullptr);
  return 0;
}
