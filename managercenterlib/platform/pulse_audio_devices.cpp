#include "platform/pulse_audio_devices.h"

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

}  // namespace platform
