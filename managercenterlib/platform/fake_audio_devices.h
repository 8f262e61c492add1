// Audio devices for the tests. The capture devices they deliver known PCM at no more than real time
// (or at a set multiple of it, for the benchmarks), can be told to fail at each step
// or to stop delivering, and count what was done to them; the playback device keeps
// what it was given.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/capture_device.h"
#include "platform/loopback_device.h"
#include "platform/playback_device.h"

namespace platform {

// Shared by a test and the fakes it makes: what happened, and an event for "every
// byte has been handed out".
class FakeDeviceLog {
 public:
  std::atomic<int> created{0};
  std::atomic<int> opened{0};
  std::atomic<int> started{0};
  std::atomic<int> closed{0};
  std::atomic<int> running{0};  // device threads or readers inside ReadPacket
  std::atomic<int> buffers{0};  // buffers or non-empty packets handed out

  void MarkDrained();
  // True once every byte of the script was handed out, false when `timeout` passed first.
  bool WaitDrained(std::chrono::milliseconds timeout);
  WaveFormat LastFormat();
  void SetLastFormat(const WaveFormat& format);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool drained_ = false;
  WaveFormat last_format_;
};

// Paces chunks of audio: chunk k is due k x chunk duration / pace after the start.
// Waits end early when Cancel is called.
class AudioPacer {
 public:
  void Begin(int64_t chunkUs, double pace);
  // Waits until the next chunk is due; false when cancelled.
  bool WaitNext();
  // Waits at most `us` or until cancelled; false when cancelled.
  bool WaitFor(int64_t us);
  void Cancel();
  void Reset();

 private:
  std::mutex mutex_;
  std::condition_variable cancelled_cv_;
  bool cancelled_ = false;
  std::chrono::steady_clock::time_point start_;
  int64_t chunk_us_ = 0;
  double pace_ = 1.0;
  int64_t next_ = 0;
};

struct FakeCaptureScript {
  std::vector<short> pcm;      // handed out once, in buffers, then nothing more
  bool failOpen = false;
  bool failStart = false;
  bool deliver = true;         // false: starts, but no buffer ever comes
  double pace = 1.0;           // 1 = real time
};

class FakeCaptureDevice : public CaptureDevice {
 public:
  FakeCaptureDevice(FakeCaptureScript script, std::shared_ptr<FakeDeviceLog> log);
  ~FakeCaptureDevice() override;

  bool Open(const WaveFormat& format, int bufferBytes, BufferCallback onBuffer) override;
  bool Start() override;
  void Stop() override;
  void Close() override;

 private:
  void Deliver();

  FakeCaptureScript script_;
  std::shared_ptr<FakeDeviceLog> log_;
  WaveFormat format_;
  int buffer_bytes_ = 0;
  BufferCallback on_buffer_;
  bool open_ = false;
  size_t next_sample_ = 0;
  AudioPacer pacer_;
  std::thread thread_;
};

struct FakeLoopbackScript {
  WaveFormat mix = Pcm16Format(48000, 2);
  int64_t periodUs = 10000;
  std::vector<uint8_t> frames;  // interleaved frames in the format Start gets
  int packetFrames = 0;         // 0: one tick's worth (half a period)
  bool failOpen = false;
  bool failStart = false;
  int failAfterPackets = -1;    // ReadPacket fails after this many packets (-1: never)
  double pace = 1.0;
};

class FakeLoopbackDevice : public LoopbackDevice {
 public:
  FakeLoopbackDevice(FakeLoopbackScript script, std::shared_ptr<FakeDeviceLog> log);
  ~FakeLoopbackDevice() override;

  bool Open() override;
  WaveFormat MixFormat() const override { return script_.mix; }
  int64_t DefaultPeriodUs() const override { return script_.periodUs; }
  bool Start(const WaveFormat& format) override;
  bool ReadPacket(std::vector<uint8_t>* packet) override;
  void Close() override;

 private:
  FakeLoopbackScript script_;
  std::shared_ptr<FakeDeviceLog> log_;
  WaveFormat format_;
  bool started_ = false;
  size_t next_byte_ = 0;
  int packets_ = 0;
  AudioPacer pacer_;
};

struct FakePlaybackScript {
  WaveFormat mix = Pcm16Format(48000, 2);
  bool failOpen = false;
  bool failStart = false;
  int failAfterWrites = -1;  // Write fails after this many writes (-1: never)
};

// An output that plays at once what each wait asks for: a wait for n free frames
// plays just enough of the queue to free them, so a player sees its buffer drain as a
// real one would, with no time passing.
class FakePlaybackDevice : public PlaybackDevice {
 public:
  explicit FakePlaybackDevice(FakePlaybackScript script) : script_(std::move(script)) {}

  bool Open() override;
  WaveFormat MixFormat() const override { return script_.mix; }
  bool Start(const WaveFormat& format, int bufferFrames) override;
  int WaitForFreeFrames(int frames, int64_t timeoutUs) override;
  bool Write(const uint8_t* data, int bytes) override;
  bool Drain() override;
  void Close() override;

  // What the player did: the format and buffer it started with, every byte written,
  // the size of each write, whether it drained before closing.
  WaveFormat started_format;
  int buffer_frames = 0;
  std::vector<uint8_t> written;
  std::vector<int> writes;
  bool drained_before_close = false;
  bool closed = false;

 private:
  FakePlaybackScript script_;
  bool started_ = false;
  int queued_frames_ = 0;
};

}  // namespace platform
