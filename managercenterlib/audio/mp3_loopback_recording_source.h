// The PC's sound output as MP3: the loopback source's capture thread keeps channel 0
// at 44,100 Hz in a large ring and encodes it with LAME, 480 samples at a time, the
// encoder's bytes going straight to the session. The capture thread is the ring's and
// the encoder's only user.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/loopback_recording_source.h"
#include "audio/mp3_encoder.h"

class VQMp3LoopbackRecordingSource : public VQLoopbackRecordingSource {
 public:
  static constexpr int kRingBytes = 0x960000;  // about 111 s of 44.1 kHz mono

  explicit VQMp3LoopbackRecordingSource(VQMediaFrameSink* session);
  ~VQMp3LoopbackRecordingSource() override;

  // The source's rate is what the encoder is told, and the capture is resampled to
  // it; fixed once the encoder exists.
  void SetSampleRate(int rate) override;
  // Creates the encoder (once) and starts the capture thread; -1 when LAME refuses.
  int Start() override;
  // Encodes every 480 buffered samples and hands what the encoder gives to the session.
  int PushFrames() override;

  const Mp3EncoderSettings& settings() const { return settings_; }

 private:
  Mp3EncoderSettings settings_;
  Mp3Encoder encoder_;
  std::vector<short> pcm_;
  std::vector<uint8_t> encoded_;
};
