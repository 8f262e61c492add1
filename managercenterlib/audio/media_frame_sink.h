// Where a capture source that pushes its frames hands them: the media session that
// owns the source (its OnData sends one frame to the server).
#pragma once

class VQMediaFrameSink {
 public:
  // One frame of `len` bytes; the result is not looked at.
  virtual int OnData(const char* data, int len) = 0;
  // A source that the sink reads itself has a whole frame buffered (from the device's
  // thread), so a sink waiting for it can read at once instead of asking again and again.
  virtual void OnFrameReady() {}

 protected:
  ~VQMediaFrameSink() = default;
};
