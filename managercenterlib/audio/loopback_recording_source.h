// The PC's sound output as a source: a capture thread of the source's own records the
// loopback of the default output and keeps channel 0, at the source's rate, in the
// ring; after every packet it pushes the finished IMA ADPCM blocks straight to the
// session. The session's own reads find nothing (it asks again after a second).
#pragma once

#include <atomic>
#include <thread>

#include "audio/wave_in_source.h"

class VQLoopbackRecordingSource : public VQWaveInSource {
 public:
  static constexpr int kPullIntervalUs = 1000000;

  explicit VQLoopbackRecordingSource(VQMediaFrameSink* session);
  ~VQLoopbackRecordingSource() override;

  // Frame length 0 and 1,000,000 microseconds: the frames go out by the push path.
  int ReadFrame() override;
  // Starts the capture thread unless it runs already; 0, -1 when it cannot start.
  int Start() override;
  // On the capture thread: every whole block buffered goes to the session. The bytes left.
  int PushFrames() override;

  bool StopRequested() const { return stop_requested_.load(std::memory_order_acquire); }
  bool CaptureFinished() const { return capture_finished_.load(std::memory_order_acquire); }

 protected:
  // Asks the capture thread to end and waits for it (one device tick at most); no
  // PushFrames runs after it returns. Every destructor of a class that replaces
  // PushFrames calls it first.
  void StopCaptureThread();

 private:
  void CaptureThreadMain();

  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> capture_finished_{false};
  std::thread capture_thread_;
};
