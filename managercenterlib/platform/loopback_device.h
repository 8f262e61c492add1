// What the machine plays, recorded: the loopback of the default output. The output
// has a mix format and a period; the capture delivers packets of interleaved frames
// in the format given to Start, and each ReadPacket returns within one tick (half a
// period), so that a capture loop sees a stop request within one tick.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/wave_format.h"

namespace platform {

class LoopbackDevice {
 public:
  virtual ~LoopbackDevice() = default;

  // Finds the default output; false when there is none.
  virtual bool Open() = 0;
  // After Open: the format in which the output mixes its streams.
  virtual WaveFormat MixFormat() const = 0;
  // After Open: the output's period in microseconds.
  virtual int64_t DefaultPeriodUs() const = 0;
  // Starts recording in `format` (the mix format's rate and channels, 16-bit PCM
  // as a rule); false when that cannot be recorded.
  virtual bool Start(const WaveFormat& format) = 0;
  // Waits at most one tick for audio. True with the frames captured since the last
  // call in `packet` (bytes = frames x block align; empty when the tick passed
  // without audio); false when the device failed or is closed.
  virtual bool ReadPacket(std::vector<uint8_t>* packet) = 0;
  virtual void Close() = 0;
};

// The monitor of the sound server's default sink.
std::unique_ptr<LoopbackDevice> CreateLoopbackDevice();

// Tests only: makes CreateLoopbackDevice use `factory` (an empty one restores the
// system's device). Not part of the exported interface.
using LoopbackDeviceFactory = std::function<std::unique_ptr<LoopbackDevice>()>;
void SetLoopbackDeviceFactoryForTest(LoopbackDeviceFactory factory);

}  // namespace platform
