// A device that records 16-bit PCM (the microphone). Open fixes the format and the
// size of the buffers; once started, every filled buffer is handed to the callback on
// the device's own thread. After Stop or Close returns no callback runs any more.
#pragma once

#include <functional>
#include <memory>

#include "platform/wave_format.h"

namespace platform {

class CaptureDevice {
 public:
  // pcm holds `bytes` bytes of interleaved 16-bit samples, at most the buffer size.
  using BufferCallback = std::function<void(const short* pcm, int bytes)>;

  virtual ~CaptureDevice() = default;

  // False when the device cannot record this format (a rate that is not positive,
  // a format that is not 16-bit PCM, no device). bufferBytes is a multiple of the
  // frame size.
  virtual bool Open(const WaveFormat& format, int bufferBytes, BufferCallback onBuffer) = 0;
  virtual bool Start() = 0;
  // Ends the delivery; returns once the device's thread has ended. Start may follow.
  virtual void Stop() = 0;
  // Stops and releases the device.
  virtual void Close() = 0;
};

// The microphone: the default source of the sound server.
std::unique_ptr<CaptureDevice> CreateCaptureDevice();

// Tests only: makes CreateCaptureDevice use `factory` (an empty one restores the
// system's device). Not part of the exported interface.
using CaptureDeviceFactory = std::function<std::unique_ptr<CaptureDevice>()>;
void SetCaptureDeviceFactoryForTest(CaptureDeviceFactory factory);

}  // namespace platform
