#include "audio/wave_in_source.h"

#include <cstdint>

VQWaveInSource::VQWaveInSource(VQMediaFrameSink* session) : ring_(kRingBytes), session_(session) {
  VQWaveInSource::SetSampleRate(kDefaultSampleRate);
}

VQWaveInSource::~VQWaveInSource() { StopCapture(); }

void VQWaveInSource::SetSampleRate(int rate) {
  format_ = platform::Pcm16Format(rate > 0 ? rate : 0, 1);
  format_.cbSize = 18;
  sample_rate_ = rate;
}

int VQWaveInSource::Open(const char*, int reserve, char*** frameData, int** frameLength) {
  if (reserve < 0 || reserve > INT32_MAX - kImaAdpcmBlockBytes) return -1;
  PrepareFrameBuffer(reserve);
  HandOutFrame(frameData, frameLength);
  ResetCodec();
  return Start();
}

int VQWaveInSource::Start() {
  if (device_) return 0;
  auto device = platform::CreateCaptureDevice();
  if (!device) return -1;
  auto deliver = [this](const short* pcm, int bytes) {
    if (stopping_.load(std::memory_order_acquire)) return;
    OnData(pcm, bytes);
    if (session_ && ring_.GetUsed() >= kImaAdpcmBlockPcmBytes) session_->OnFrameReady();
  };
  if (!device->Open(format_, kCaptureBufferBytes, deliver)) return -1;
  if (!device->Start()) {
    device->Close();
    return -1;
  }
  device_ = std::move(device);
  return 0;
}

void VQWaveInSource::OnData(const short* pcm, int bytes) { ring_.Write(pcm, bytes); }

bool VQWaveInSource::CutBlock(char* out) {
  if (ring_.GetUsed() < kImaAdpcmBlockPcmBytes) return false;
  short pcm[kImaAdpcmBlockSamples];
  if (ring_.Read(pcm, kImaAdpcmBlockPcmBytes) != kImaAdpcmBlockPcmBytes) return false;
  std::lock_guard<std::mutex> hold(codec_lock_);
  EncodeBlock(pcm, kImaAdpcmBlockPcmBytes, out, kImaAdpcmBlockBytes);
  return true;
}

void VQWaveInSource::ResetCodec() {
  std::lock_guard<std::mutex> hold(codec_lock_);
  state_ = ImaAdpcmState{};
}

int VQWaveInSource::ReadFrame() {
  if (!CutBlock(frame_data_ + reserve_)) {
    frame_length_ = 0;
    return kNothingReadyUs;
  }
  frame_length_ = reserve_ + kImaAdpcmBlockBytes;
  return BlockDurationUs();
}

int VQWaveInSource::PushFrames() {
  char block[kImaAdpcmBlockBytes];
  if (CutBlock(block) && session_) session_->OnData(block, kImaAdpcmBlockBytes);
  return ring_.GetUsed();
}

void VQWaveInSource::StopCapture() {
  stopping_.store(true, std::memory_order_release);
  if (device_) {
    device_->Close();
    device_.reset();
  }
}
