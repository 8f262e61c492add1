// Helpers of the capture-source tests: a session stand-in that records pushed frames,
// the fake devices put in place of the system's, the expected ADPCM of known PCM, and
// the frequency of a tone.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/ima_adpcm.h"
#include "audio/media_frame_sink.h"
#include "audio_test_util.h"
#include "platform/capture_device.h"
#include "platform/fake_audio_devices.h"
#include "platform/loopback_device.h"

namespace capture_test {

using audio_test::Bytes;

// Records every frame pushed to it, from any thread.
class RecordingSession : public VQMediaFrameSink {
 public:
  int OnData(const char* data, int len) override {
    std::lock_guard<std::mutex> hold(mutex_);
    frames_.emplace_back(data, data + len);
    bytes_ += static_cast<size_t>(len);
    grew_.notify_all();
    return 0;
  }
  // True once at least `bytes` bytes have come, false when `timeout` passed first.
  bool WaitForBytes(size_t bytes, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(mutex_);
    return grew_.wait_for(hold, timeout, [&] { return bytes_ >= bytes; });
  }
  std::vector<Bytes> Frames() {
    std::lock_guard<std::mutex> hold(mutex_);
    return frames_;
  }
  Bytes Joined() {
    std::lock_guard<std::mutex> hold(mutex_);
    Bytes all;
    for (const Bytes& f : frames_) all.insert(all.end(), f.begin(), f.end());
    return all;
  }

 private:
  std::mutex mutex_;
  std::condition_variable grew_;
  std::vector<Bytes> frames_;
  size_t bytes_ = 0;
};

// While it lives, the library's capture devices are the fakes made from its scripts.
class FakeDevices {
 public:
  FakeDevices() : log(std::make_shared<platform::FakeDeviceLog>()) {}
  ~FakeDevices() {
    platform::SetCaptureDeviceFactoryForTest(nullptr);
    platform::SetLoopbackDeviceFactoryForTest(nullptr);
  }
  void UseMicrophone(platform::FakeCaptureScript script) {
    auto l = log;
    platform::SetCaptureDeviceFactoryForTest(
        [script, l] { return std::make_unique<platform::FakeCaptureDevice>(script, l); });
  }
  void UseLoopback(platform::FakeLoopbackScript script) {
    auto l = log;
    platform::SetLoopbackDeviceFactoryForTest(
        [script, l] { return std::make_unique<platform::FakeLoopbackDevice>(script, l); });
  }
  std::shared_ptr<platform::FakeDeviceLog> log;
};

// The blocks that the block coder makes of `pcm`, 505 samples each, the state zeroed
// at the start and the index carried; a last partial block is not made.
inline Bytes ExpectedAdpcm(const std::vector<int16_t>& pcm) {
  Bytes out;
  ImaAdpcmState state{};
  for (size_t at = 0; at + kImaAdpcmBlockSamples <= pcm.size(); at += kImaAdpcmBlockSamples) {
    ImaAdpcmBlock block;
    ImaAdpcmEncodeBlock(pcm.data() + at, &block, &state);
    out.insert(out.end(), block.bytes, block.bytes + kImaAdpcmBlockBytes);
  }
  return out;
}

inline std::vector<int16_t> DecodeAdpcm(const Bytes& blocks) {
  std::vector<int16_t> pcm;
  for (size_t at = 0; at + kImaAdpcmBlockBytes <= blocks.size(); at += kImaAdpcmBlockBytes) {
    ImaAdpcmBlock block;
    std::memcpy(block.bytes, blocks.data() + at, kImaAdpcmBlockBytes);
    short samples[kImaAdpcmBlockSamples];
    ImaAdpcmDecodeBlock(&block, samples);
    pcm.insert(pcm.end(), samples, samples + kImaAdpcmBlockSamples);
  }
  return pcm;
}

// Interleaves channels: frame i holds channels[c][i] for every c.
inline Bytes Interleave16(const std::vector<std::vector<int16_t>>& channels) {
  Bytes b;
  for (size_t i = 0; i < channels[0].size(); ++i)
    for (const auto& ch : channels) audio_test::PutLe16(b, static_cast<uint16_t>(ch[i]));
  return b;
}

// The frequency of the tone in `pcm` at `rate`, from the rising zero crossings
// between the first and the last sample louder than `threshold`; 0 without a tone.
inline double ToneFrequency(const std::vector<int16_t>& pcm, int rate, int threshold = 2000) {
  size_t first = pcm.size(), last = 0;
  for (size_t i = 0; i < pcm.size(); ++i)
    if (pcm[i] > threshold || pcm[i] < -threshold) {
      if (first == pcm.size()) first = i;
      last = i;
    }
  if (first >= last) return 0;
  long firstCross = -1, lastCross = -1, crossings = 0;
  for (size_t i = first + 1; i <= last; ++i)
    if (pcm[i - 1] < 0 && pcm[i] >= 0) {
      if (firstCross < 0) firstCross = static_cast<long>(i);
      lastCross = static_cast<long>(i);
      ++crossings;
    }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(lastCross - firstCross);
}

// 16-bit mono samples of a little-endian PCM WAVE file's data chunk.
inline std::vector<int16_t> WavSamples(const Bytes& wav, int* rate) {
  std::vector<int16_t> s;
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
    if (std::memcmp(&wav[at], "fmt ", 4) == 0 && at + 16 <= wav.size())
      *rate = static_cast<int>(wav[at + 12] | wav[at + 13] << 8 | wav[at + 14] << 16 | uint32_t(wav[at + 15]) << 24);
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      for (size_t i = at + 8; i + 1 < wav.size() && i + 1 < at + 8 + size; i += 2)
        s.push_back(static_cast<int16_t>(wav[i] | wav[i + 1] << 8));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return s;
}

}  // namespace capture_test
