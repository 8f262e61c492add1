#include "audio/wave_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::atomic<int> g_next_handle{1};

}  // namespace

WaveInDevice::WaveInDevice() = default;

WaveInDevice::~WaveInDevice() { Close(); }

bool WaveInDevice::IsOpen() { return device_ != nullptr; }

int WaveInDevice::GetHandle() { return device_ ? handle_ : -1; }

int WaveInDevice::GetState() { return state_.load(); }

WaveResult WaveInDevice::Open(int deviceId, const platform::WaveFormat* format) {
  if (device_) return kWaveAccessDenied;
  if (deviceId != 0 && deviceId != kWaveMapper) return WaveError(kWaveErrorBadDeviceId);
  if (!format || format->blockAlign == 0) return WaveError(kWaveErrorInvalidParam);
  auto device = platform::CreateCaptureDevice();
  // The device fills the queued buffers in steps of 10 ms.
  const int stepBytes = static_cast<int>(std::max<uint32_t>(1, format->samplesPerSec / 100)) * format->blockAlign;
  if (!device || !device->Open(*format, stepBytes, [this](const short* pcm, int bytes) { OnCaptured(pcm, bytes); }))
    return WaveError(kWaveErrorBadFormat);
  device_ = std::move(device);
  handle_ = g_next_handle++;
  recorded_ = 0;
  state_ = kWaveOpen;
  return kWaveOk;
}

WaveResult WaveInDevice::Close() {
  if (!device_) return 1;
  Stop();
  device_->Close();
  device_.reset();
  handle_ = -1;
  state_ = kWaveClosed;
  return kWaveOk;
}

WaveResult WaveInDevice::Start() {
  if (!device_) return kWaveInvalidHandle;
  if (state_ == kWaveStarted) return kWaveOk;
  if (!device_->Start()) return WaveError(kWaveErrorGeneral);
  state_ = kWaveStarted;
  return kWaveOk;
}

WaveResult WaveInDevice::Stop() {
  if (!device_) return kWaveInvalidHandle;
  const WaveResult reset = Reset();
  if (reset != kWaveOk) return reset;
  state_ = kWaveOpen;
  return kWaveOk;
}

WaveResult WaveInDevice::Reset() {
  if (!device_) return kWaveInvalidHandle;
  device_->Stop();
  ReturnQueued();
  return kWaveOk;
}

WaveResult WaveInDevice::Abort() {
  const WaveResult reset = Reset();
  if (reset == kWaveOk) state_ = kWaveAborted;
  return reset;
}

WaveResult WaveInDevice::GetPosition(WavePosition* position) {
  if (!device_) return kWaveInvalidHandle;
  if (!position) return WaveError(kWaveErrorInvalidParam);
  std::lock_guard<std::mutex> hold(queue_mutex_);
  position->bytes = recorded_;
  return kWaveOk;
}

WaveResult WaveInDevice::PrepareHeader(WaveHeader* header) {
  if (!device_) return kWaveInvalidHandle;
  if (!header || !header->data || header->bufferLength == 0) return WaveError(kWaveErrorInvalidParam);
  header->flags |= kWaveHeaderPrepared;
  return kWaveOk;
}

WaveResult WaveInDevice::UnprepareHeader(WaveHeader* header) {
  if (!device_) return kWaveInvalidHandle;
  if (!header) return WaveError(kWaveErrorInvalidParam);
  std::lock_guard<std::mutex> hold(queue_mutex_);
  if (header->flags & kWaveHeaderInQueue) return WaveError(kWaveErrorInvalidParam);
  header->flags &= ~kWaveHeaderPrepared;
  return kWaveOk;
}

WaveResult WaveInDevice::AddBuffer(WaveHeader* header) {
  if (!device_) return kWaveInvalidHandle;
  if (!header || !(header->flags & kWaveHeaderPrepared)) return WaveError(kWaveErrorInvalidParam);
  std::lock_guard<std::mutex> hold(queue_mutex_);
  if (header->flags & kWaveHeaderInQueue) return WaveError(kWaveErrorInvalidParam);
  header->flags = (header->flags & ~kWaveHeaderDone) | kWaveHeaderInQueue;
  header->bytesRecorded = 0;
  queue_.push_back(header);
  return kWaveOk;
}

WaveResult WaveInDevice::SetSink(IWaveSink* sink) {
  if (!sink) {
    sink_.exchange(nullptr);
    return kWaveOk;
  }
  IWaveSink* none = nullptr;
  return sink_.compare_exchange_strong(none, sink) ? kWaveOk : kWaveAccessDenied;
}

void WaveInDevice::OnData(int message, WaveHeader* header) {
  if (IWaveSink* sink = sink_.load()) sink->OnWaveData(this, message, header);
  AddBuffer(header);
}

void WaveInDevice::OnCaptured(const short* pcm, int bytes) {
  const char* from = reinterpret_cast<const char*>(pcm);
  std::vector<WaveHeader*> full;
  {
    std::lock_guard<std::mutex> hold(queue_mutex_);
    while (bytes > 0 && !queue_.empty()) {  // bytes with no buffer queued are lost
      WaveHeader* h = queue_.front();
      const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(bytes), h->bufferLength - h->bytesRecorded);
      std::memcpy(h->data + h->bytesRecorded, from, n);
      h->bytesRecorded += n;
      recorded_ += n;
      from += n;
      bytes -= static_cast<int>(n);
      if (h->bytesRecorded == h->bufferLength) {
        queue_.pop_front();
        h->flags = (h->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
        full.push_back(h);
      }
    }
  }
  for (WaveHeader* h : full) OnData(kWaveInDataMessage, h);
}

void WaveInDevice::ReturnQueued() {
  std::deque<WaveHeader*> queued;
  {
    std::lock_guard<std::mutex> hold(queue_mutex_);
    queued.swap(queue_);
    for (WaveHeader* h : queued) h->flags = (h->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
  }
  // Handed back without queueing them again, so that a stopped device holds none.
  if (IWaveSink* sink = sink_.load())
    for (WaveHeader* h : queued) sink->OnWaveData(this, kWaveInDataMessage, h);
}

int WaveInDevice::GetDeviceCount() { return 1; }

WaveResult WaveInDevice::GetDeviceCaps(int deviceId, WaveInCaps* caps) {
  if (deviceId != 0 && deviceId != kWaveMapper) return WaveError(kWaveErrorBadDeviceId);
  if (!caps) return WaveError(kWaveErrorInvalidParam);
  *caps = WaveInCaps{};
  std::strncpy(caps->name, "Default microphone", sizeof caps->name - 1);
  caps->channels = 1;
  return kWaveOk;
}
