// The echo canceller of the audio-processing library, for 16-bit mono 10-ms frames.
#pragma once

#include <memory>

namespace webrtc {
class AudioProcessing;
class AudioFrame;
}  // namespace webrtc

class EchoCanceller {
 public:
  // Null when the library refuses the rate (8, 16, 32 and 48 kHz are taken).
  static std::unique_ptr<EchoCanceller> Create(int sampleRate, int delayMs);
  ~EchoCanceller();
  EchoCanceller(const EchoCanceller&) = delete;
  EchoCanceller& operator=(const EchoCanceller&) = delete;

  int FrameSamples() const { return frame_samples_; }
  // What the speaker played: FrameSamples() samples.
  bool AnalyzeFarEnd(const short* far);
  // What the microphone heard, FrameSamples() samples, with the echo taken out into
  // `out` (the same count). False, and `out` a copy of `near`, when processing failed.
  bool ProcessNearEnd(const short* near, short* out);

 private:
  EchoCanceller(webrtc::AudioProcessing* apm, int sampleRate, int delayMs);

  std::unique_ptr<webrtc::AudioProcessing> apm_;
  std::unique_ptr<webrtc::AudioFrame> frame_;
  int sample_rate_;
  int frame_samples_;
  int delay_ms_;
};
