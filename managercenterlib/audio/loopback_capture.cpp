#include "audio/loopback_capture.h"

#include <chrono>

#include "audio/loopback_recording_source.h"
#include "audio/mix_format.h"
#include "platform/clock.h"

namespace {

// The most significant 16 bits of a little-endian PCM sample of `bytes` bytes.
int16_t Sample16(const uint8_t* p, int bytes) {
  if (bytes == 1) return static_cast<int16_t>((p[0] - 128) << 8);
  return static_cast<int16_t>(static_cast<uint16_t>(p[bytes - 2] | (p[bytes - 1] << 8)));
}

bool IsIntegerPcm(const platform::WaveFormat& f) {
  return f.formatTag == platform::kWaveFormatPcm ||
         (f.formatTag == platform::kWaveFormatExtensible && f.subFormat == platform::WaveSubFormat::kPcm);
}

}  // namespace

int LoopbackCaptureSink::SetFormat(const platform::WaveFormat& format) {
  const int sampleBytes = format.bitsPerSample / 8;
  if (!IsIntegerPcm(format) || format.bitsPerSample % 8 != 0 || sampleBytes < 1 || sampleBytes > 4 ||
      format.channels == 0 || format.blockAlign < format.channels * sampleBytes || format.samplesPerSec == 0)
    return -1;
  format_ = format;
  if (!source_) return 0;
  resampler_.Configure(static_cast<int>(format.samplesPerSec), source_->format().samplesPerSec > 0
                                                                   ? static_cast<int>(source_->format().samplesPerSec)
                                                                   : static_cast<int>(format.samplesPerSec));
  return 0;
}

int LoopbackCaptureSink::OnData(const uint8_t* data, int bytes, bool*) {
  if (!data || !source_ || format_.blockAlign == 0 || bytes <= 0) return 0;
  const int frames = bytes / format_.blockAlign;
  const int sampleBytes = format_.bitsPerSample / 8;
  channel0_.resize(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) channel0_[static_cast<size_t>(i)] = Sample16(data + i * format_.blockAlign, sampleBytes);
  resampled_.clear();
  resampler_.Process(channel0_.data(), channel0_.size(), &resampled_);
  if (!resampled_.empty()) {
    source_->OnData(resampled_.data(), static_cast<int>(resampled_.size() * 2));
    source_->PushFrames();
  }
  return 0;
}

bool LoopbackCaptureSink::StopRequested() const { return !source_ || source_->StopRequested(); }

int LoopbackCapture(LoopbackCaptureSink* sink, platform::LoopbackDevice* device) {
  if (!sink || !device || !device->Open()) return -1;
  platform::WaveFormat format = device->MixFormat();
  CoerceMixFormatToPcm16(&format);
  if (sink->SetFormat(format) != 0 || !device->Start(format)) return -1;
  std::vector<uint8_t> packet;
  bool done = false;
  while (!sink->StopRequested()) {
    if (!device->ReadPacket(&packet)) return -1;
    if (!packet.empty()) sink->OnData(packet.data(), static_cast<int>(packet.size()), &done);
  }
  return 0;
}

int ResampleLinear(const int16_t* src, int srcCount, int16_t* dst, int dstCount) {
  if (!src || !dst || srcCount < 1 || dstCount < 1) return 0;
  dst[dstCount - 1] = src[srcCount - 1];
  if (dstCount == 1) return 1;
  if (srcCount == 1 || dstCount == 2) {
    for (int i = 0; i < dstCount - 1; ++i) dst[i] = src[0];
    return dstCount;
  }
  const int64_t step = (int64_t{srcCount - 2} << 16) / (dstCount - 2);
  for (int i = 0; i < dstCount - 1; ++i) {
    const int64_t at = i * step;
    const int64_t index = at >> 16;
    const int64_t fraction = at & 0xFFFF;
    dst[i] = static_cast<int16_t>((src[index] * (0x10000 - fraction) + src[index + 1] * fraction) >> 16);
  }
  return dstCount;
}

int LoopbackPlayback(PlaybackSink* sink, platform::PlaybackDevice* device) {
  if (!sink || !device || !device->Open()) return -1;
  platform::WaveFormat format = device->MixFormat();
  CoerceMixFormatToPcm16(&format);
  constexpr int64_t kBufferUs = 1000000;
  const int bufferFrames = static_cast<int>(format.samplesPerSec);
  if (bufferFrames <= 0 || format.blockAlign == 0 || sink->SetFormat(format) != 0 ||
      !device->Start(format, bufferFrames)) {
    device->Close();
    return -1;
  }
  std::vector<uint8_t> buffer;
  bool done = false;
  int frames = bufferFrames;
  int result = 0;
  for (;;) {
    if (frames > 0) {
      const int bytes = frames * format.blockAlign;
      buffer.assign(static_cast<size_t>(bytes), 0);
      sink->OnData(buffer.data(), bytes, &done);
      if (done) break;
      if (!device->Write(buffer.data(), bytes)) {
        result = -1;
        break;
      }
    }
    frames = device->WaitForFreeFrames(bufferFrames / 2, kBufferUs);
    if (frames < 0) {
      result = -1;
      break;
    }
  }
  if (result == 0 && !device->Drain()) result = -1;
  device->Close();
  return result;
}

void ThreadMessages::Post(std::function<void()> message) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.push_back(std::move(message));
  }
  changed_.notify_all();
}

int ThreadMessages::RunPending() {
  std::deque<std::function<void()>> pending;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    pending.swap(queue_);
  }
  for (auto& message : pending) message();
  return static_cast<int>(pending.size());
}

void ThreadMessages::WaitFor(int64_t us) {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait_for(hold, std::chrono::microseconds(us), [this] { return woken_ || !queue_.empty(); });
  woken_ = false;
}

void ThreadMessages::Wake() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

void WaitMicroseconds(int64_t us, ThreadMessages* messages) {
  ThreadMessages ownEvent;  // without messages to run: only the clock wakes it
  ThreadMessages* event = messages ? messages : &ownEvent;
  const int64_t deadline = platform::MonotonicUs() + us;
  platform::ClockMoveSubscription clockMoved([event] { event->Wake(); });
  for (;;) {
    if (messages) messages->RunPending();
    const int64_t left = deadline - platform::MonotonicUs();
    if (left <= 0) return;
    event->WaitFor(left);
  }
}
