#include "platform/pulse_audio_devices.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/pulse_record_stream.h"

namespace platform {

PulseCaptureDevice::PulseCaptureDevice(std::string server) : server_(std::move(server)) {}

PulseCaptureDevice::~PulseCaptureDevice() { Close(); }

bool PulseCaptureDevice::Open(const WaveFormat& format, int bufferBytes, BufferCallback onBuffer) {
  if (stream_ || format.formatTag != kWaveFormatPcm || format.bitsPerSample != 16 || format.channels == 0 ||
      format.samplesPerSec == 0 || bufferBytes <= 0 || bufferBytes % (format.channels * 2) != 0 || !onBuffer)
    return false;
  stream_ = PulseRecordStream::Open(server_, nullptr, format, static_cast<size_t>(bufferBytes));
  if (!stream_) return false;
  format_ = format;
  buffer_bytes_ = bufferBytes;
  on_buffer_ = std::move(onBuffer);
  return true;
}

bool PulseCaptureDevice::Start() {
  if (!stream_ || reader_.joinable()) return false;
  stop_ = false;
  reader_ = std::thread(&PulseCaptureDevice::ReadLoop, this);
  return true;
}

void PulseCaptureDevice::ReadLoop() {
  std::vector<short> buffer(static_cast<size_t>(buffer_bytes_ / 2));
  while (!stop_.load(std::memory_order_acquire)) {
    if (!stream_->Read(buffer.data(), static_cast<size_t>(buffer_bytes_))) break;
    if (stop_.load(std::memory_order_acquire)) break;
    on_buffer_(buffer.data(), buffer_bytes_);
  }
}

void PulseCaptureDevice::Stop() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
}

void PulseCaptureDevice::Close() {
  Stop();
  stream_.reset();
}

PulseLoopbackDevice::PulseLoopbackDevice(std::string server) : server_(std::move(server)) {}

PulseLoopbackDevice::~PulseLoopbackDevice() { Close(); }

bool PulseLoopbackDevice::Open() {
  return QueryDefaultSinkFormat(server_, kQueryTimeoutMs, &mix_, &monitor_) && !monitor_.empty();
}

bool PulseLoopbackDevice::Start(const WaveFormat& format) {
  if (monitor_.empty() || stream_ || format.blockAlign == 0) return false;
  const size_t framesPerTick = static_cast<size_t>(int64_t{format.samplesPerSec} * kPeriodUs / 2000000);
  tick_bytes_ = framesPerTick * format.blockAlign;
  if (tick_bytes_ == 0) return false;
  stream_ = PulseRecordStream::Open(server_, monitor_.c_str(), format, tick_bytes_);
  return stream_ != nullptr;
}

bool PulseLoopbackDevice::ReadPacket(std::vector<uint8_t>* packet) {
  packet->clear();
  if (!stream_) return false;
  packet->resize(tick_bytes_);
  if (stream_->Read(packet->data(), tick_bytes_)) return true;
  packet->clear();
  return false;
}

void PulseLoopbackDevice::Close() { stream_.reset(); }

PulsePlaybackDevice::PulsePlaybackDevice(std::string server) : server_(std::move(server)) {}

PulsePlaybackDevice::~PulsePlaybackDevice() { Close(); }

bool PulsePlaybackDevice::Open() { return QueryDefaultSinkFormat(server_, kQueryTimeoutMs, &mix_, &monitor_); }

bool PulsePlaybackDevice::Start(const WaveFormat& format, int bufferFrames) {
  if (stream_ || format.blockAlign == 0 || format.samplesPerSec == 0 || bufferFrames <= 0) return false;
  stream_ = PulsePlayStream::Open(server_, format, static_cast<size_t>(bufferFrames) * format.blockAlign);
  if (!stream_) return false;
  format_ = format;
  buffer_frames_ = bufferFrames;
  std::lock_guard<std::mutex> hold(closing_mutex_);
  closed_ = false;
  return true;
}

int PulsePlaybackDevice::FreeFrames() {
  const int64_t latencyUs = stream_->LatencyUs();
  if (latencyUs < 0) return -1;
  const int64_t queued = latencyUs * format_.samplesPerSec / 1000000;
  return static_cast<int>(std::clamp<int64_t>(buffer_frames_ - queued, 0, buffer_frames_));
}

int PulsePlaybackDevice::WaitForFreeFrames(int frames, int64_t timeoutUs) {
  if (!stream_) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(std::max<int64_t>(timeoutUs, 0));
  for (;;) {
    const int free = FreeFrames();
    if (free < 0 || free >= frames) return free;
    const auto playedBy = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(int64_t{frames - free} * 1000000 / format_.samplesPerSec + 1);
    std::unique_lock<std::mutex> hold(closing_mutex_);
    if (closing_.wait_until(hold, std::min(playedBy, deadline), [this] { return closed_; })) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      hold.unlock();
      return FreeFrames();
    }
  }
}

bool PulsePlaybackDevice::Write(const uint8_t* data, int bytes) {
  return stream_ && bytes >= 0 && stream_->Write(data, static_cast<size_t>(bytes));
}

bool PulsePlaybackDevice::Drain() { return stream_ && stream_->Drain(); }

void PulsePlaybackDevice::Close() {
  {
    std::lock_guard<std::mutex> hold(closing_mutex_);
    closed_ = true;
  }
  closing_.notify_all();
  stream_.reset();
}

}  // namespace platform
