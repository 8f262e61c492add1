// The capture loop of the loopback sources and the sink through which it hands each
// packet to its source: channel 0 of every frame, as 16-bit samples at the source's
// rate, goes into the source's ring, and the source then pushes its finished frames.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/linear_resampler.h"
#include "platform/loopback_device.h"
#include "platform/wave_format.h"

class VQLoopbackRecordingSource;

class LoopbackCaptureSink {
 public:
  explicit LoopbackCaptureSink(VQLoopbackRecordingSource* source) : source_(source) {}

  // The format of the packets to come. 0, or -1 when the packets cannot be read
  // (not PCM of 8 to 32 bits) or the source cannot take them.
  int SetFormat(const platform::WaveFormat& format);
  // One packet of `bytes` bytes of interleaved frames; `done` is never set. 0.
  int OnData(const uint8_t* data, int bytes, bool* done);
  bool StopRequested() const;

 private:
  VQLoopbackRecordingSource* source_;
  platform::WaveFormat format_;
  LinearResampler resampler_;
  std::vector<int16_t> channel0_;
  std::vector<int16_t> resampled_;
};

// Opens the default output's loopback, records it in its mix format with float
// samples coerced to 16 bits, and hands every packet to the sink until the source's
// stop is requested or a device call fails. 0 after a stop, -1 after a failure.
int LoopbackCapture(LoopbackCaptureSink* sink, platform::LoopbackDevice* device);
