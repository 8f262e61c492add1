// The rule that paces timed frames: after each frame the sender waits the frame's
// duration in whole milliseconds, carrying the fractions of a millisecond from frame to
// frame, and a sender that fell behind the microsecond clock waits shorter until it has
// caught up, never less than 1 ms. Three clocks, all 0 until the first frame: when the
// next frame is due on the millisecond clock, the media time reached on the microsecond
// clock, and the microseconds carried. One thread at a time.
#pragma once

#include <cstdint>

class VQPacingClock {
 public:
  // When the next frame is due on the millisecond clock (GetClockMs); the first call
  // after a reset starts the schedule at `nowMs`.
  int64_t DueMs(int64_t nowMs);
  // The milliseconds to wait after a frame of `durationUs` microseconds.
  int64_t NextDelay(uint32_t durationUs);
  // A frame of `durationUs` went out at `nowMs`: the next is due NextDelay after it. On
  // time, the send is the due time itself; a late sender's lag is made up once, by the
  // shorter wait, not again by an absolute due time that already lies behind.
  void Advance(uint32_t durationUs, int64_t nowMs) {
    due_time_ms_ = (nowMs > due_time_ms_ ? nowMs : due_time_ms_) + NextDelay(durationUs);
  }
  // Forgets the schedule: the next frame is due at once and the media time starts anew.
  void Reset();

  int64_t ExpectedTimeUs() const { return expected_time_us_; }
  int64_t DueTimeMs() const { return due_time_ms_; }
  int64_t CarriedRestUs() const { return carried_rest_us_; }

 private:
  int64_t expected_time_us_ = 0;
  int64_t due_time_ms_ = 0;
  int64_t carried_rest_us_ = 0;
};
