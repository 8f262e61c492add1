#include "audio/mp3_loopback_recording_source.h"

VQMp3LoopbackRecordingSource::VQMp3LoopbackRecordingSource(VQMediaFrameSink* session)
    : VQLoopbackRecordingSource(session),
      pcm_(static_cast<size_t>(settings_.samplesPerCall)),
      encoded_(static_cast<size_t>(settings_.outputBytes)) {
  ring_.Resize(kRingBytes);
  VQMp3LoopbackRecordingSource::SetSampleRate(settings_.inSampleRate);
}

VQMp3LoopbackRecordingSource::~VQMp3LoopbackRecordingSource() { StopCaptureThread(); }

void VQMp3LoopbackRecordingSource::SetSampleRate(int rate) {
  if (encoder_.ready()) return;  // the capture thread resamples to the rate the encoder was told
  VQLoopbackRecordingSource::SetSampleRate(rate);
  if (rate > 0) settings_.inSampleRate = rate;
}

int VQMp3LoopbackRecordingSource::Start() {
  if (!encoder_.Init(settings_)) return -1;
  return VQLoopbackRecordingSource::Start();
}

int VQMp3LoopbackRecordingSource::PushFrames() {
  const int samples = settings_.samplesPerCall;
  while (ring_.GetUsed() >= samples * 2) {
    if (ring_.Read(pcm_.data(), samples * 2) != samples * 2) break;
    const int n = encoder_.Encode(pcm_.data(), pcm_.data(), samples, encoded_.data(), settings_.outputBytes);
    if (n > 0 && session_) session_->OnData(reinterpret_cast<const char*>(encoded_.data()), n);
  }
  return ring_.GetUsed();
}
