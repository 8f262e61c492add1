#include "platform/fake_audio_devices.h"

#include <algorithm>
#include <cstring>

namespace platform {

void FakeDeviceLog::MarkDrained() {
  std::lock_guard<std::mutex> hold(mutex_);
  drained_ = true;
  changed_.notify_all();
}

bool FakeDeviceLog::WaitDrained(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(mutex_);
  return changed_.wait_for(hold, timeout, [this] { return drained_; });
}

WaveFormat FakeDeviceLog::LastFormat() {
  std::lock_guard<std::mutex> hold(mutex_);
  return last_format_;
}

void FakeDeviceLog::SetLastFormat(const WaveFormat& format) {
  std::lock_guard<std::mutex> hold(mutex_);
  last_format_ = format;
}

void AudioPacer::Begin(int64_t chunkUs, double pace) {
  std::lock_guard<std::mutex> hold(mutex_);
  start_ = std::chrono::steady_clock::now();
  chunk_us_ = chunkUs;
  pace_ = pace > 0 ? pace : 1.0;
  next_ = 0;
}

bool AudioPacer::WaitNext() {
  std::unique_lock<std::mutex> hold(mutex_);
  const auto due = start_ + std::chrono::microseconds(static_cast<int64_t>(next_ * chunk_us_ / pace_));
  ++next_;
  return !cancelled_cv_.wait_until(hold, due, [this] { return cancelled_; });
}

bool AudioPacer::WaitFor(int64_t us) {
  std::unique_lock<std::mutex> hold(mutex_);
  return !cancelled_cv_.wait_for(hold, std::chrono::microseconds(static_cast<int64_t>(us / pace_)),
                                 [this] { return cancelled_; });
}

void AudioPacer::Cancel() {
  std::lock_guard<std::mutex> hold(mutex_);
  cancelled_ = true;
  cancelled_cv_.notify_all();
}

void AudioPacer::Reset() {
  std::lock_guard<std::mutex> hold(mutex_);
  cancelled_ = false;
}

FakeCaptureDevice::FakeCaptureDevice(FakeCaptureScript script, std::shared_ptr<FakeDeviceLog> log)
    : script_(std::move(script)), log_(std::move(log)) {
  ++log_->created;
}

FakeCaptureDevice::~FakeCaptureDevice() { Close(); }

bool FakeCaptureDevice::Open(const WaveFormat& format, int bufferBytes, BufferCallback onBuffer) {
  if (script_.failOpen || open_ || format.samplesPerSec == 0 || format.bitsPerSample != 16 ||
      format.channels == 0 || bufferBytes <= 0 || !onBuffer)
    return false;
  format_ = format;
  buffer_bytes_ = bufferBytes;
  on_buffer_ = std::move(onBuffer);
  open_ = true;
  ++log_->opened;
  log_->SetLastFormat(format);
  return true;
}

bool FakeCaptureDevice::Start() {
  if (!open_ || script_.failStart || thread_.joinable()) return false;
  ++log_->started;
  const int64_t bufferUs =
      int64_t{buffer_bytes_} * 1000000 / (int64_t{format_.samplesPerSec} * format_.blockAlign);
  pacer_.Reset();
  pacer_.Begin(bufferUs, script_.pace);
  thread_ = std::thread(&FakeCaptureDevice::Deliver, this);
  return true;
}

void FakeCaptureDevice::Deliver() {
  ++log_->running;
  const size_t samplesPerBuffer = static_cast<size_t>(buffer_bytes_ / 2);
  while (script_.deliver && next_sample_ < script_.pcm.size()) {
    if (!pacer_.WaitNext()) break;
    const size_t n = std::min(samplesPerBuffer, script_.pcm.size() - next_sample_);
    on_buffer_(script_.pcm.data() + next_sample_, static_cast<int>(n * 2));
    next_sample_ += n;
    ++log_->buffers;
  }
  if (next_sample_ >= script_.pcm.size()) log_->MarkDrained();
  --log_->running;
}

void FakeCaptureDevice::Stop() {
  pacer_.Cancel();
  if (thread_.joinable()) thread_.join();
}

void FakeCaptureDevice::Close() {
  Stop();
  if (open_) {
    open_ = false;
    ++log_->closed;
  }
}

FakeLoopbackDevice::FakeLoopbackDevice(FakeLoopbackScript script, std::shared_ptr<FakeDeviceLog> log)
    : script_(std::move(script)), log_(std::move(log)) {
  ++log_->created;
}

FakeLoopbackDevice::~FakeLoopbackDevice() { Close(); }

bool FakeLoopbackDevice::Open() {
  if (script_.failOpen) return false;
  ++log_->opened;
  return true;
}

bool FakeLoopbackDevice::Start(const WaveFormat& format) {
  if (script_.failStart || format.blockAlign == 0 || format.samplesPerSec == 0) return false;
  format_ = format;
  log_->SetLastFormat(format);
  if (script_.packetFrames <= 0)
    script_.packetFrames = static_cast<int>(int64_t{format.samplesPerSec} * script_.periodUs / 2000000);
  pacer_.Begin(int64_t{script_.packetFrames} * 1000000 / format.samplesPerSec, script_.pace);
  started_ = true;
  ++log_->started;
  return true;
}

bool FakeLoopbackDevice::ReadPacket(std::vector<uint8_t>* packet) {
  packet->clear();
  if (!started_) return false;
  if (script_.failAfterPackets >= 0 && packets_ >= script_.failAfterPackets) return false;
  ++log_->running;
  bool ok;
  if (next_byte_ < script_.frames.size()) {
    ok = pacer_.WaitNext();
    if (ok) {
      const size_t want = static_cast<size_t>(script_.packetFrames) * format_.blockAlign;
      const size_t n = std::min(want, script_.frames.size() - next_byte_);
      packet->assign(script_.frames.begin() + static_cast<std::ptrdiff_t>(next_byte_),
                     script_.frames.begin() + static_cast<std::ptrdiff_t>(next_byte_ + n));
      next_byte_ += n;
      ++packets_;
      ++log_->buffers;
      if (next_byte_ >= script_.frames.size()) log_->MarkDrained();
    }
  } else {
    ok = pacer_.WaitFor(script_.periodUs / 2);  // one tick without audio
  }
  --log_->running;
  return ok;
}

void FakeLoopbackDevice::Close() {
  pacer_.Cancel();
  if (started_) {
    started_ = false;
    ++log_->closed;
  }
}

bool FakePlaybackDevice::Open() { return !script_.failOpen; }

bool FakePlaybackDevice::Start(const WaveFormat& format, int bufferFrames) {
  if (script_.failStart || started_ || format.blockAlign == 0 || bufferFrames <= 0) return false;
  started_format = format;
  buffer_frames = bufferFrames;
  started_ = true;
  return true;
}

int FakePlaybackDevice::WaitForFreeFrames(int frames, int64_t) {
  if (!started_) return -1;
  const int wanted = std::min(frames, buffer_frames);
  if (buffer_frames - queued_frames_ < wanted) queued_frames_ = buffer_frames - wanted;
  return buffer_frames - queued_frames_;
}

bool FakePlaybackDevice::Write(const uint8_t* data, int bytes) {
  if (!started_ || (script_.failAfterWrites >= 0 && static_cast<int>(writes.size()) >= script_.failAfterWrites))
    return false;
  const int frames = bytes / started_format.blockAlign;
  if (bytes % started_format.blockAlign != 0 || frames > buffer_frames - queued_frames_) return false;
  written.insert(written.end(), data, data + bytes);
  writes.push_back(bytes);
  queued_frames_ += frames;
  return true;
}

bool FakePlaybackDevice::Drain() {
  if (!started_) return false;
  queued_frames_ = 0;
  drained_before_close = true;
  return true;
}

void FakePlaybackDevice::Close() {
  started_ = false;
  closed = true;
}

}  // namespace platform
