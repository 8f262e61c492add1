// The microphone source: the default capture device records 16-bit mono PCM into a
// ring; the media session's thread takes one 256-byte IMA ADPCM block (505 samples)
// whenever 1,010 bytes are buffered. It is also the base of the loopback and the
// echo-cancelled sources, which replace its device but keep its ring, its format and
// its block cutting.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "audio/circular_buffer.h"
#include "audio/media_frame_sink.h"
#include "audio/qwl_wav_source.h"
#include "platform/capture_device.h"
#include "platform/wave_format.h"

class VQWaveInSource : public QWLWavSource {
 public:
  static constexpr int kRingBytes = 40400;
  static constexpr int kCaptureBufferBytes = 256;  // 128 samples, 8 ms at 16 kHz
  static constexpr int kDefaultSampleRate = 16000;
  static constexpr int kNothingReadyUs = 1;

  // `session` receives the frames of the push path (PushFrames); it may be null.
  explicit VQWaveInSource(VQMediaFrameSink* session);
  ~VQWaveInSource() override;

  // `path` is not used. Sets up the frame buffer, zeroes the coder state and starts
  // capturing (Start); 0, or -1 when the device cannot be opened or started. A source
  // that captures already goes on with the device it has.
  int Open(const char* path, int reserve, char*** frameData, int** frameLength) override;
  // One block when 1,010 bytes are buffered (505,000,000 / rate microseconds), else a
  // frame length of 0 and 1 microsecond.
  int ReadFrame() override;
  // The capture format: 16-bit mono PCM at `rate`.
  void SetSampleRate(int rate) override;

  virtual int Start();
  // Captured PCM (on the device's thread): into the ring.
  virtual void OnData(const short* pcm, int bytes);
  // Hands one block to the session when 1,010 bytes are buffered; the bytes left.
  virtual int PushFrames();

  const platform::WaveFormat& format() const { return format_; }
  int BufferedBytes() { return ring_.GetUsed(); }

 protected:
  // Encodes the oldest 505 buffered samples into `out` (256 bytes); false when fewer
  // are buffered. One reader at a time.
  bool CutBlock(char* out);
  // Zeroes the coder state between two blocks.
  void ResetCodec();
  // Stops and closes the device: once it returns no OnData runs. Every destructor of a
  // class that replaces OnData calls it first.
  void StopCapture();

  CircularBuffer ring_;
  platform::WaveFormat format_;
  VQMediaFrameSink* session_;
  std::atomic<bool> stopping_{false};

 private:
  std::unique_ptr<platform::CaptureDevice> device_;
  std::mutex codec_lock_;  // the coder state: a re-open may come while the push path encodes
};
