#include "audio/loopback_capture.h"

#include "audio/loopback_recording_source.h"
#include "audio/mix_format.h"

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
