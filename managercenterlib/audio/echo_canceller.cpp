#include "audio/echo_canceller.h"

#include <algorithm>
#include <cstring>

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

std::unique_ptr<EchoCanceller> EchoCanceller::Create(int sampleRate, int delayMs) {
  if (sampleRate != 8000 && sampleRate != 16000 && sampleRate != 32000 && sampleRate != 48000) return nullptr;
  webrtc::AudioProcessing* apm = webrtc::AudioProcessing::Create();
  if (!apm) return nullptr;
  std::unique_ptr<EchoCanceller> canceller(new EchoCanceller(apm, sampleRate, delayMs));
  webrtc::EchoCancellation* aec = apm->echo_cancellation();
  if (aec->enable_drift_compensation(false) != 0 ||
      aec->set_suppression_level(webrtc::EchoCancellation::kLowSuppression) != 0 || aec->Enable(true) != 0)
    return nullptr;
  return canceller;
}

EchoCanceller::EchoCanceller(webrtc::AudioProcessing* apm, int sampleRate, int delayMs)
    : apm_(apm),
      frame_(new webrtc::AudioFrame()),
      sample_rate_(sampleRate),
      frame_samples_(sampleRate / 100),
      delay_ms_(delayMs) {}

EchoCanceller::~EchoCanceller() = default;

namespace {

void Fill(webrtc::AudioFrame* frame, const short* pcm, int samples, int rate) {
  frame->sample_rate_hz_ = rate;
  frame->num_channels_ = 1;
  frame->samples_per_channel_ = static_cast<size_t>(samples);
  std::memcpy(frame->data_, pcm, static_cast<size_t>(samples) * sizeof(short));
}

}  // namespace

bool EchoCanceller::AnalyzeFarEnd(const short* far) {
  Fill(frame_.get(), far, frame_samples_, sample_rate_);
  return apm_->ProcessReverseStream(frame_.get()) == 0;
}

bool EchoCanceller::ProcessNearEnd(const short* near, short* out) {
  Fill(frame_.get(), near, frame_samples_, sample_rate_);
  const bool ok = apm_->set_stream_delay_ms(delay_ms_) == 0 && apm_->ProcessStream(frame_.get()) == 0;
  std::memcpy(out, ok ? frame_->data_ : near, static_cast<size_t>(frame_samples_) * sizeof(short));
  return ok;
}
