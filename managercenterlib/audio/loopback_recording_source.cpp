#include "audio/loopback_recording_source.h"

#include <system_error>

#include "audio/loopback_capture.h"

VQLoopbackRecordingSource::VQLoopbackRecordingSource(VQMediaFrameSink* session) : VQWaveInSource(session) {}

VQLoopbackRecordingSource::~VQLoopbackRecordingSource() { StopCaptureThread(); }

int VQLoopbackRecordingSource::ReadFrame() {
  frame_length_ = 0;
  return kPullIntervalUs;
}

int VQLoopbackRecordingSource::Start() {
  if (capture_thread_.joinable()) return 0;
  try {
    capture_thread_ = std::thread(&VQLoopbackRecordingSource::CaptureThreadMain, this);
  } catch (const std::system_error&) {
    return -1;
  }
  return 0;
}

void VQLoopbackRecordingSource::CaptureThreadMain() {
  auto device = platform::CreateLoopbackDevice();
  if (device) {
    LoopbackCaptureSink sink(this);
    LoopbackCapture(&sink, device.get());
    device->Close();
  }
  capture_finished_.store(true, std::memory_order_release);
}

int VQLoopbackRecordingSource::PushFrames() {
  char block[kImaAdpcmBlockBytes];
  while (CutBlock(block))
    if (session_) session_->OnData(block, kImaAdpcmBlockBytes);
  return ring_.GetUsed();
}

void VQLoopbackRecordingSource::StopCaptureThread() {
  stop_requested_.store(true, std::memory_order_release);
  if (capture_thread_.joinable()) capture_thread_.join();
}
