/*
 * Tests a capture device that fills queued buffers and hands them to a sink. The small tests cover
 * calls on a closed device, replacing a sink and the device list. The last one plays a scripted
 * microphone through the full order of calls: set the sink, open, prepare and queue the headers,
 * start, stop, abort, close. RecordingSink collects the data under a lock while the test waits for
 * it.
 */
#include "audio/wave_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "capture_test_util.h"

namespace {

using namespace std::chrono_literals;

TEST(WaveInDevice, CallsOnAClosedDeviceGiveTheInvalidHandleResult) {
  WaveInDevice device;
  WaveHeader header;
  WavePosition position;
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.GetHandle(), -1);
  EXPECT_EQ(device.GetState(), kWaveClosed);
  // Closing a closed device gives 1, unlike the other calls, which give the invalid handle code.
  EXPECT_EQ(device.Close(), 1u);
  for (WaveResult r : {device.Start(), device.Stop(), device.Reset(), device.Abort(), device.GetPosition(&position),
                       device.AddBuffer(&header), device.PrepareHeader(&header), device.UnprepareHeader(&header)})
    EXPECT_EQ(r, 0x80070006u);
}

TEST(WaveInDevice, TakesASinkOnlyWhenNoneIsSet) {
  struct NullSink : IWaveSink {
    void OnWaveData(IWaveDevice*, int, WaveHeader*) override {}
  } a, b;
  WaveInDevice device;
  EXPECT_EQ(device.SetSink(&a), kWaveOk);
  // A sink in place is not replaced; it must be cleared with nullptr first.
  EXPECT_EQ(device.SetSink(&b), 0x80070005u);
  EXPECT_EQ(device.SetSink(nullptr), kWaveOk);
  EXPECT_EQ(device.SetSink(&b), kWaveOk);
}

TEST(WaveInDevice, DeviceIdsAndCaps) {
  WaveInCaps caps;
  EXPECT_EQ(WaveInDevice::GetDeviceCount(), 1);
  EXPECT_EQ(WaveInDevice::GetDeviceCaps(0, &caps), kWaveOk);
  EXPECT_EQ(caps.channels, 1);
  // With one device, 0 is the only valid id.
  EXPECT_EQ(WaveInDevice::GetDeviceCaps(1, &caps), WaveError(kWaveErrorBadDeviceId));
}

// Gathers the buffers handed back, in order, with their bytes.
class RecordingSink : public IWaveSink {
 public:
  void OnWaveData(IWaveDevice*, int message, WaveHeader* header) override {
    std::lock_guard<std::mutex> hold(mutex_);
    EXPECT_EQ(message, kWaveInDataMessage);
    EXPECT_TRUE(header->flags & kWaveHeaderDone);
    order.push_back(header->user);
    // Only the recorded part is copied, since a buffer may come back partly filled.
    bytes.insert(bytes.end(), header->data, header->data + header->bytesRecorded);
    grew_.notify_all();
  }
  bool WaitFor(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(mutex_);
    // The condition is tested under the lock before waiting, so data that came earlier is not
    // missed. The result is false on a timeout.
    return grew_.wait_for(hold, timeout, [&] { return bytes.size() >= count; });
  }
  std::vector<uintptr_t> order;
  std::vector<char> bytes;

 private:
  std::mutex mutex_;
  std::condition_variable grew_;
};

TEST(WaveInDeviceThreads, FillsTheQueuedBuffersInTurnAndQueuesThemAgain) {
  capture_test::FakeDevices devices;
  platform::FakeCaptureScript script;
  script.pcm = audio_test::Sine(16000 / 2, 440, 9000, 16000);  // 16,000 bytes
  devices.UseMicrophone(script);
  WaveInDevice device;
  RecordingSink sink;
  ASSERT_EQ(device.SetSink(&sink), kWaveOk);
  const platform::WaveFormat format = platform::Pcm16Format(16000, 1);
  ASSERT_EQ(device.Open(0, &format), kWaveOk);
  EXPECT_EQ(device.Open(0, &format), 0x80070005u);
  EXPECT_EQ(device.GetState(), kWaveOpen);
  EXPECT_GT(device.GetHandle(), 0);

  std::vector<std::vector<char>> buffers(3, std::vector<char>(1000));
  // Sized once and never grown: the device keeps the headers' addresses while they are queued.
  std::vector<WaveHeader> headers(3);
  for (size_t i = 0; i < headers.size(); ++i) {
    headers[i].data = buffers[i].data();
    headers[i].bufferLength = 1000;
    // The index travels with the header and shows up in the sink's order list.
    headers[i].user = i;
    EXPECT_EQ(device.AddBuffer(&headers[i]), WaveError(kWaveErrorInvalidParam)) << "not prepared";
    ASSERT_EQ(device.PrepareHeader(&headers[i]), kWaveOk);
    ASSERT_EQ(device.AddBuffer(&headers[i]), kWaveOk);
  }
  ASSERT_EQ(device.Start(), kWaveOk);
  EXPECT_EQ(device.GetState(), kWaveStarted);
  // Three buffers hold only 3,000 bytes and the sink queues nothing, so 16,000 can arrive only if
  // the device queues each buffer again.
  ASSERT_TRUE(sink.WaitFor(16000, 10s));
  ASSERT_EQ(device.Stop(), kWaveOk);
  EXPECT_EQ(device.GetState(), kWaveOpen);

  const char* pcm = reinterpret_cast<const char*>(script.pcm.data());
  ASSERT_GE(sink.bytes.size(), 16000u);
  EXPECT_TRUE(std::equal(sink.bytes.begin(), sink.bytes.begin() + 16000, pcm));
  // 16 buffers of 1,000 bytes must come back as 0, 1, 2, 0 and so on, ending with 0.
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(sink.order[i], i % 3) << "buffer " << i;
  WavePosition position;
  ASSERT_EQ(device.GetPosition(&position), kWaveOk);
  // Stop keeps the position, which counts bytes and not samples.
  EXPECT_EQ(position.bytes, 16000u);
  EXPECT_EQ(device.Abort(), kWaveOk);
  EXPECT_EQ(device.GetState(), kWaveAborted);
  // An aborted device still has to be closed to reach the closed state.
  EXPECT_EQ(device.Close(), kWaveOk);
  EXPECT_EQ(device.GetState(), kWaveClosed);
}

}  // namespace
