// The audio devices on a PulseAudio server: the microphone records the default source,
// the loopback records the monitor of the default sink, the playback plays on that sink.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <thread>

#include "platform/capture_device.h"
#include "platform/loopback_device.h"
#include "platform/playback_device.h"

namespace platform {

class PulseRecordStream;
class PulsePlayStream;

class PulseCaptureDevice : public CaptureDevice {
 public:
  // `server`: the server to use ("unix:/path/native"); empty for the default server.
  explicit PulseCaptureDevice(std::string server = {});
  ~PulseCaptureDevice() override;

  bool Open(const WaveFormat& format, int bufferBytes, BufferCallback onBuffer) override;
  bool Start() override;
  // The reader sees the request once the read it is in returns: after one buffer, or
  // after one fragment of a server source that hands out larger ones.
  void Stop() override;
  void Close() override;

 private:
  void ReadLoop();

  std::string server_;
  WaveFormat format_;
  int buffer_bytes_ = 0;
  BufferCallback on_buffer_;
  std::unique_ptr<PulseRecordStream> stream_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

class PulseLoopbackDevice : public LoopbackDevice {
 public:
  explicit PulseLoopbackDevice(std::string server = {});
  ~PulseLoopbackDevice() override;

  bool Open() override;
  WaveFormat MixFormat() const override { return mix_; }
  // The server mixes in fragments of its own choosing; packets are asked for at the
  // period a shared-mode output typically has.
  int64_t DefaultPeriodUs() const override { return kPeriodUs; }
  bool Start(const WaveFormat& format) override;
  // One tick (half a period) of frames; blocks for about that long.
  bool ReadPacket(std::vector<uint8_t>* packet) override;
  void Close() override;

 private:
  static constexpr int64_t kPeriodUs = 10000;
  static constexpr int kQueryTimeoutMs = 2000;

  std::string server_;
  std::string monitor_;
  WaveFormat mix_;
  size_t tick_bytes_ = 0;
  std::unique_ptr<PulseRecordStream> stream_;
};

class PulsePlaybackDevice : public PlaybackDevice {
 public:
  explicit PulsePlaybackDevice(std::string server = {});
  ~PulsePlaybackDevice() override;

  bool Open() override;
  WaveFormat MixFormat() const override { return mix_; }
  bool Start(const WaveFormat& format, int bufferFrames) override;
  // The frames queued are told by the stream's latency; while too few are free it
  // waits on the close event, with a deadline, for as long as the output takes to play
  // the frames missing.
  int WaitForFreeFrames(int frames, int64_t timeoutUs) override;
  bool Write(const uint8_t* data, int bytes) override;
  bool Drain() override;
  void Close() override;

 private:
  static constexpr int kQueryTimeoutMs = 2000;

  int FreeFrames();

  std::string server_;
  std::string monitor_;
  WaveFormat mix_;
  WaveFormat format_;
  int buffer_frames_ = 0;
  std::unique_ptr<PulsePlayStream> stream_;
  std::mutex closing_mutex_;
  std::condition_variable closing_;
  bool closed_ = false;
};

}  // namespace platform
