// A general wrapper of one recording device in the style of a wave-in device: the
// caller prepares buffers and queues them, the device fills them in turn and hands
// each full one to the sink, after which it is queued again. Results are HRESULT
// values: 0 for success, 0x80070000 | code for a failure.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/capture_device.h"
#include "platform/wave_format.h"

using WaveResult = uint32_t;

constexpr WaveResult kWaveOk = 0;
constexpr WaveResult WaveError(uint32_t code) { return 0x80070000u | code; }
constexpr uint32_t kWaveErrorGeneral = 1;
constexpr uint32_t kWaveErrorBadDeviceId = 2;
constexpr uint32_t kWaveErrorInvalidParam = 11;
constexpr uint32_t kWaveErrorBadFormat = 32;
constexpr WaveResult kWaveAccessDenied = WaveError(5);
constexpr WaveResult kWaveInvalidHandle = WaveError(6);

constexpr int kWaveMapper = -1;        // the default device
constexpr int kWaveInDataMessage = 0x3C0;

constexpr uint32_t kWaveHeaderDone = 0x01;
constexpr uint32_t kWaveHeaderPrepared = 0x02;
constexpr uint32_t kWaveHeaderInQueue = 0x10;

// One buffer that the device fills.
struct WaveHeader {
  char* data = nullptr;
  uint32_t bufferLength = 0;
  uint32_t bytesRecorded = 0;
  uintptr_t user = 0;
  uint32_t flags = 0;
  uint32_t loops = 0;
};

struct WavePosition {
  uint64_t bytes = 0;  // recorded since Open
};

struct WaveInCaps {
  char name[32] = {};
  uint16_t channels = 0;
};

enum WaveDeviceState : int32_t { kWaveClosed = 0, kWaveOpen = 1, kWaveStarted = 2, kWaveAborted = 3 };

class IWaveDevice;

class IWaveSink {
 public:
  virtual void OnWaveData(IWaveDevice* device, int message, WaveHeader* header) = 0;

 protected:
  ~IWaveSink() = default;
};

class IWaveDevice {
 public:
  virtual bool IsOpen() = 0;
  virtual int GetHandle() = 0;  // -1 when none
  virtual int GetState() = 0;
  virtual WaveResult Open(int deviceId, const platform::WaveFormat* format) = 0;
  virtual WaveResult Close() = 0;  // 1 when not open
  virtual WaveResult Start() = 0;
  virtual WaveResult Stop() = 0;
  virtual WaveResult Reset() = 0;
  virtual WaveResult Abort() = 0;
  virtual WaveResult GetPosition(WavePosition* position) = 0;
  virtual WaveResult AddBuffer(WaveHeader* header) = 0;
  virtual WaveResult PrepareHeader(WaveHeader* header) = 0;
  virtual WaveResult UnprepareHeader(WaveHeader* header) = 0;
  // Null clears the sink; another is taken only when none is set (else access denied).
  virtual WaveResult SetSink(IWaveSink* sink) = 0;

 protected:
  ~IWaveDevice() = default;
};

class WaveInDevice : public IWaveDevice {
 public:
  WaveInDevice();
  virtual ~WaveInDevice();  // closes the device

  bool IsOpen() override;
  int GetHandle() override;
  int GetState() override;
  WaveResult Open(int deviceId, const platform::WaveFormat* format) override;
  WaveResult Close() override;
  WaveResult Start() override;
  WaveResult Stop() override;
  WaveResult Reset() override;
  WaveResult Abort() override;
  WaveResult GetPosition(WavePosition* position) override;
  WaveResult AddBuffer(WaveHeader* header) override;
  WaveResult PrepareHeader(WaveHeader* header) override;
  WaveResult UnprepareHeader(WaveHeader* header) override;
  WaveResult SetSink(IWaveSink* sink) override;

  // A full buffer: the sink sees it, then it is queued again.
  virtual void OnData(int message, WaveHeader* header);

  static int GetDeviceCount();
  static WaveResult GetDeviceCaps(int deviceId, WaveInCaps* caps);

 private:
  void OnCaptured(const short* pcm, int bytes);
  // Every queued buffer handed back as done, in order.
  void ReturnQueued();

  std::unique_ptr<platform::CaptureDevice> device_;
  int handle_ = -1;
  std::atomic<int32_t> state_{kWaveClosed};
  std::atomic<IWaveSink*> sink_{nullptr};
  std::mutex queue_mutex_;
  std::deque<WaveHeader*> queue_;
  uint64_t recorded_ = 0;
};
