// Which audio devices the library makes: the PulseAudio ones, unless a test has put
// its own capture factory in place.
#include <mutex>

#include "platform/capture_device.h"
#include "platform/loopback_device.h"
#include "platform/playback_device.h"
#include "platform/pulse_audio_devices.h"

namespace platform {
namespace {

std::mutex g_factories_mutex;
CaptureDeviceFactory g_capture_factory;
LoopbackDeviceFactory g_loopback_factory;

}  // namespace

std::unique_ptr<CaptureDevice> CreateCaptureDevice() {
  CaptureDeviceFactory factory;
  {
    std::lock_guard<std::mutex> hold(g_factories_mutex);
    factory = g_capture_factory;
  }
  return factory ? factory() : std::make_unique<PulseCaptureDevice>();
}

std::unique_ptr<LoopbackDevice> CreateLoopbackDevice() {
  LoopbackDeviceFactory factory;
  {
    std::lock_guard<std::mutex> hold(g_factories_mutex);
    factory = g_loopback_factory;
  }
  return factory ? factory() : std::make_unique<PulseLoopbackDevice>();
}

std::unique_ptr<PlaybackDevice> CreatePlaybackDevice() { return std::make_unique<PulsePlaybackDevice>(); }

void SetCaptureDeviceFactoryForTest(CaptureDeviceFactory factory) {
  std::lock_guard<std::mutex> hold(g_factories_mutex);
  g_capture_factory = std::move(factory);
}

void SetLoopbackDeviceFactoryForTest(LoopbackDeviceFactory factory) {
  std::lock_guard<std::mutex> hold(g_factories_mutex);
  g_loopback_factory = std::move(factory);
}

}  // namespace platform
