#include "audio/webrtc_wave_in_source.h"

#include "audio/echo_canceller.h"

VQWebRtcWaveInSource::VQWebRtcWaveInSource(VQMediaFrameSink* session)
    : VQWaveInSource(session),
      far_end_(kFarEndSlots * kFarEndSlotBytes),
      canceller_(EchoCanceller::Create(kDefaultSampleRate, kEchoDelayMs)) {
  if (canceller_) {
    far_frame_.resize(static_cast<size_t>(canceller_->FrameSamples()));
    out_frame_.resize(far_frame_.size());
  }
}

VQWebRtcWaveInSource::~VQWebRtcWaveInSource() { StopCapture(); }

void VQWebRtcWaveInSource::OnFarEnd(const short* pcm, int bytes) {
  if (pcm && bytes > 0) far_end_.Write(pcm, bytes & ~1);
}

void VQWebRtcWaveInSource::OnData(const short* pcm, int bytes) {
  if (!pcm || bytes <= 0) return;
  if (!canceller_ || format_.samplesPerSec != kDefaultSampleRate) {
    VQWaveInSource::OnData(pcm, bytes);
    return;
  }
  near_pending_.insert(near_pending_.end(), pcm, pcm + bytes / 2);
  const size_t frame = far_frame_.size();
  const int frameBytes = static_cast<int>(frame * sizeof(short));
  size_t used = 0;
  for (; near_pending_.size() - used >= frame; used += frame) {
    if (far_end_.GetUsed() >= frameBytes && far_end_.Read(far_frame_.data(), frameBytes) == frameBytes)
      canceller_->AnalyzeFarEnd(far_frame_.data());
    canceller_->ProcessNearEnd(near_pending_.data() + used, out_frame_.data());
    VQWaveInSource::OnData(out_frame_.data(), frameBytes);
  }
  near_pending_.erase(near_pending_.begin(), near_pending_.begin() + static_cast<std::ptrdiff_t>(used));
}
