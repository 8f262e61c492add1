// The capture loop of the loopback sources and the sink through which it hands each
// packet to its source: channel 0 of every frame, as 16-bit samples at the source's
// rate, goes into the source's ring, and the source then pushes its finished frames.
// Beside them, a block resampler, the playback loop on the same output and a wait of a
// given number of microseconds that can run the waiting thread's messages meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "audio/linear_resampler.h"
#include "platform/loopback_device.h"
#include "platform/playback_device.h"
#include "platform/wave_format.h"

class VQLoopbackRecordingSource;

class LoopbackCaptureSink {
 public:
  explicit LoopbackCaptureSink(VQLoopbackRecordingSource* source) : source_(source) {}

  // The format of the packets to come. 0, or -1 when the packets cannot be read
  // (not PCM of 8 to 32 bits) or the source cannot take them.
  int SetFormat(const platform::WaveFormat& format);
  // One packet of `bytes` bytes of interleaved frames; `done` is never set. 0.
  int OnData(const uint8_t* data, int bytes, bool* done);
  bool StopRequested() const;

 private:
  VQLoopbackRecordingSource* source_;
  platform::WaveFormat format_;
  LinearResampler resampler_;
  std::vector<int16_t> channel0_;
  std::vector<int16_t> resampled_;
};

// Opens the default output's loopback, records it in its mix format with float
// samples coerced to 16 bits, and hands every packet to the sink until the source's
// stop is requested or a device call fails. 0 after a stop, -1 after a failure.
int LoopbackCapture(LoopbackCaptureSink* sink, platform::LoopbackDevice* device);

// Resamples a whole block of 16-bit mono audio by linear interpolation: output i is
// the weighted sum of the two input samples around i x step, with a 16.16 fixed-point
// step of (srcCount - 2) / (dstCount - 2), and the last output is the last input
// sample. Blocks too short for that step are still filled: one output is the last
// input, two are the first and the last, one input sample fills every output. Writes
// dstCount samples (none when either count is below 1); returns how many.
int ResampleLinear(const int16_t* src, int srcCount, int16_t* dst, int dstCount);

// What the playback loop plays: it fills every buffer handed to it, and reports
// silence when it has nothing more to play.
class PlaybackSink {
 public:
  // The format of the buffers to come; 0, or -1 when the sink cannot fill them.
  virtual int SetFormat(const platform::WaveFormat& format) = 0;
  // Fills `bytes` bytes of whole frames at `data` (they come zeroed), or sets *done:
  // then they are not played and the loop ends. The result is not looked at.
  virtual int OnData(uint8_t* data, int bytes, bool* done) = 0;

 protected:
  ~PlaybackSink() = default;
};

// Plays on the default output in its mix format (float samples coerced to 16 bits):
// a stream with a buffer of one second, filled whole through the sink at first and
// then, each time half of it has been played, refilled with what was freed, until
// the sink reports silence; what was queued is then played out. The waits for the
// output are waits on the device's event with a deadline of one buffer. 0 once played
// out, -1 when the device fails or the sink refuses the format.
int LoopbackPlayback(PlaybackSink* sink, platform::PlaybackDevice* device);

// The messages posted to a thread, which it runs when it pumps them.
class ThreadMessages {
 public:
  // From any thread; wakes the thread if it waits in WaitMicroseconds.
  void Post(std::function<void()> message);
  // On the owning thread: runs every message posted so far, in order; how many ran.
  int RunPending();

 private:
  friend void WaitMicroseconds(int64_t us, ThreadMessages* messages);
  // Returns when a message is posted, Wake is called or `us` microseconds passed.
  void WaitFor(int64_t us);
  void Wake();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool woken_ = false;
};

// Returns once `us` microseconds of the monotonic clock have passed. It waits on an
// event with the deadline, woken early only to run messages or to read a moved test
// clock. With `messages`, the messages posted to them run on this thread while it
// waits (and those pending at the start, once). Without, nothing runs.
void WaitMicroseconds(int64_t us, ThreadMessages* messages);
