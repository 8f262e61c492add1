// The microphone through an acoustic echo canceller: what the speaker plays (the far
// end, handed in with OnFarEnd) is taken out of what the microphone hears before the
// audio goes into the ring. The canceller works on 10-ms frames; the microphone's
// buffers are gathered into such frames, and the far end is taken frame by frame as
// it is there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/circular_buffer.h"
#include "audio/wave_in_source.h"

class EchoCanceller;

class VQWebRtcWaveInSource : public VQWaveInSource {
 public:
  static constexpr int kFarEndSlots = 100;
  static constexpr int kFarEndSlotBytes = 1010;
  static constexpr int kEchoDelayMs = 40;

  explicit VQWebRtcWaveInSource(VQMediaFrameSink* session);
  ~VQWebRtcWaveInSource() override;

  // The microphone's PCM (the near end), on the device's thread: cancelled, into the ring.
  void OnData(const short* pcm, int bytes) override;
  // PCM that the speaker plays, from any thread; the newest 101,000 bytes are kept.
  void OnFarEnd(const short* pcm, int bytes);
  // Whether the canceller could be set up; without it the audio passes unchanged.
  bool HasCanceller() const { return canceller_ != nullptr; }

 private:
  CircularBuffer far_end_;
  std::unique_ptr<EchoCanceller> canceller_;
  std::vector<short> near_pending_;  // less than one 10-ms frame
  std::vector<short> far_frame_;
  std::vector<short> out_frame_;
};
