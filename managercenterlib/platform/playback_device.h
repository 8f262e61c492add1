// Sound played on the default output. A stream of one format has a buffer of a set
// number of frames; the player writes into the free part of it and waits, on the
// device's own event with a deadline, for the output to free more.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/wave_format.h"

namespace platform {

class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;

  // Finds the default output; false when there is none.
  virtual bool Open() = 0;
  // After Open: the format in which the output mixes its streams.
  virtual WaveFormat MixFormat() const = 0;
  // Starts a stream of `format` (PCM) with a buffer of `bufferFrames` frames; false
  // when it cannot be played.
  virtual bool Start(const WaveFormat& format, int bufferFrames) = 0;
  // Returns once at least `frames` frames of the buffer are free or `timeoutUs` has
  // passed: the frames free then (fewer than asked after a timeout), -1 when the
  // device failed.
  virtual int WaitForFreeFrames(int frames, int64_t timeoutUs) = 0;
  // Queues `bytes` bytes of whole frames, never more than are free; false on a failure.
  virtual bool Write(const uint8_t* data, int bytes) = 0;
  // Returns once everything queued has been played; false on a failure.
  virtual bool Drain() = 0;
  virtual void Close() = 0;
};

// The default sink of the sound server.
std::unique_ptr<PlaybackDevice> CreatePlaybackDevice();

}  // namespace platform
