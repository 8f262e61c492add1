// The PC's sound output as a source: a capture thread of the source's own records the
// loopback of the default output and keeps channel 0, at the source's rate, in the
// ring; after every packet it pushes the finished IMA ADPCM blocks straight to the
// session. The session's own reads find nothing (it asks again after a second).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "audio/pacing_clock.h"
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

  // The media session's pacing rule on this source's own clocks: the milliseconds to
  // wait after a frame of `durationUs` microseconds. One thread at a time.
  int64_t NextDelay(uint32_t durationUs) { return pacing_.NextDelay(durationUs); }
  int64_t ExpectedTimeUs() const { return pacing_.ExpectedTimeUs(); }
  int64_t DueTimeMs() const { return pacing_.DueTimeMs(); }
  int64_t CarriedRestUs() const { return pacing_.CarriedRestUs(); }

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
  VQPacingClock pacing_;
};
