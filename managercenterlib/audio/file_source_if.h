// The interface of every audio source. The media session opens a source, asks it
// again and again for the next frame, sends the frame and waits for its duration.
//
// Frames: a source owns one byte buffer and one frame length. Open hands the caller
// the addresses of the buffer pointer and of the length, so the caller always sees
// the current buffer even after the source has replaced it by a larger one. The
// first `reserve` bytes of the buffer are kept free for the caller; the payload
// follows them, and the frame length counts the reserve and the payload. A length
// of 0 with a positive duration means that nothing is ready yet.
#pragma once

#include <cstdint>

class QWLFileSourceIf {
 public:
  QWLFileSourceIf() = default;
  QWLFileSourceIf(const QWLFileSourceIf&) = delete;
  QWLFileSourceIf& operator=(const QWLFileSourceIf&) = delete;
  virtual ~QWLFileSourceIf() = default;

  // 0, or -1 when the source cannot be opened.
  virtual int Open(const char* path, int reserve, char*** frameData, int** frameLength) = 0;
  // Fills the next frame; its duration in microseconds, -1 at the end or on error.
  virtual int ReadFrame() = 0;
  virtual bool Seek(int seconds) = 0;
  virtual bool Close() = 0;
  virtual int GetSampleRate() { return sample_rate_; }
  virtual void SetSampleRate(int rate) { sample_rate_ = rate; }
  virtual int GetTotalBytes() { return 0; }

 protected:
  int32_t sample_rate_ = 0;
};
