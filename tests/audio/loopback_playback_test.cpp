#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "audio/loopback_capture.h"
#include "audio/loopback_recording_source.h"
#include "platform/clock.h"
#include "platform/fake_audio_devices.h"

namespace {

using namespace std::chrono_literals;

// A test clock that counts its readings and tells a waiting test about each.
std::atomic<int64_t> g_nowUs{0};
std::atomic<int> g_reads{0};
std::mutex g_readMutex;
std::condition_variable g_read;

int64_t CountingFakeUs() {
  ++g_reads;
  g_read.notify_all();
  return g_nowUs.load();
}

class FakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nowUs = 1000000000000;
    g_reads = 0;
    platform::SetClockSourceForTest(&CountingFakeUs);
  }
  void TearDown() override { platform::SetClockSourceForTest(nullptr); }
  void Advance(int64_t us) {
    g_nowUs += us;
    platform::NotifyClockMovedForTest();
  }
  // True once the clock has been read more than `reads` times.
  static bool WaitForReadsAbove(int reads) {
    std::unique_lock<std::mutex> hold(g_readMutex);
    return g_read.wait_for(hold, 5s, [reads] { return g_reads.load() > reads; });
  }
};

using LoopbackSourcePacing = FakeClock;

TEST_F(LoopbackSourcePacing, CarriesTheFractionsOfAMillisecondFromFrameToFrame) {
  VQLoopbackRecordingSource source(nullptr);
  EXPECT_EQ(source.ExpectedTimeUs(), 0);
  EXPECT_EQ(source.DueTimeMs(), 0);
  EXPECT_EQ(source.CarriedRestUs(), 0);
  std::vector<int64_t> waits;
  for (int i = 0; i < 9; ++i) waits.push_back(source.NextDelay(26122));
  EXPECT_EQ(waits, (std::vector<int64_t>{26, 26, 26, 26, 26, 26, 26, 26, 27}));
  EXPECT_EQ(source.CarriedRestUs(), 98);
  const int64_t start = source.ExpectedTimeUs() - 9 * 26122;
  source.NextDelay(26122);
  EXPECT_EQ(source.ExpectedTimeUs(), start + 10 * 26122);
}

TEST_F(LoopbackSourcePacing, ACallerBehindTheClockWaitsShorterButAtLeastOneMillisecond) {
  VQLoopbackRecordingSource source(nullptr);
  EXPECT_EQ(source.NextDelay(26122), 26);
  Advance(66000);  // 39 ms after the second frame was expected
  EXPECT_EQ(source.NextDelay(26122), 1);
  EXPECT_EQ(source.NextDelay(26122), 26 - 13);  // 13 ms after the third
}

using WaitMicrosecondsThreads = FakeClock;

TEST_F(WaitMicrosecondsThreads, WaitsOnAnEventUntilTheClockPassesTheDeadline) {
  constexpr int64_t kWaitUs = 10000000;
  auto waited = std::async(std::launch::async, [] { WaitMicroseconds(kWaitUs, nullptr); });
  ASSERT_TRUE(WaitForReadsAbove(1));
  std::this_thread::sleep_for(20ms);  // time in which a spinning wait would read the clock on and on
  EXPECT_NE(waited.wait_for(0s), std::future_status::ready);
  const int readsWhileWaiting = g_reads.load();
  EXPECT_LT(readsWhileWaiting, 10);
  Advance(kWaitUs - 1);
  ASSERT_TRUE(WaitForReadsAbove(readsWhileWaiting));
  EXPECT_NE(waited.wait_for(10ms), std::future_status::ready);
  Advance(1);
  ASSERT_EQ(waited.wait_for(5s), std::future_status::ready);
}

TEST_F(WaitMicrosecondsThreads, RunsPostedMessagesOnTheWaitingThreadWhileItWaits) {
  ThreadMessages messages;
  std::promise<std::thread::id> ranOn;
  std::thread::id waiter;
  std::atomic<bool> returned{false};
  std::thread t([&] {
    waiter = std::this_thread::get_id();
    WaitMicroseconds(1000, &messages);
    returned = true;
  });
  ASSERT_TRUE(WaitForReadsAbove(1));  // inside the wait: the deadline and the time left read
  messages.Post([&] { ranOn.set_value(std::this_thread::get_id()); });
  auto ran = ranOn.get_future();
  ASSERT_EQ(ran.wait_for(5s), std::future_status::ready);
  const std::thread::id ranOnId = ran.get();
  EXPECT_FALSE(returned.load());  // the clock has not moved: the wait goes on
  Advance(1000);
  t.join();
  EXPECT_EQ(ranOnId, waiter);
}

// A sink that fills `buffers` buffers with a counting byte pattern, then reports silence.
class CountingSink : public PlaybackSink {
 public:
  explicit CountingSink(int buffers) : buffers_(buffers) {}
  int SetFormat(const platform::WaveFormat& f) override {
    format = f;
    return 0;
  }
  int OnData(uint8_t* data, int bytes, bool* done) override {
    ++calls;
    if (buffers_-- <= 0) {
      *done = true;
      return 0;
    }
    for (int i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(next_++);
    return 0;
  }
  std::vector<uint8_t> Expected(size_t bytes) const {
    std::vector<uint8_t> e(bytes);
    for (size_t i = 0; i < bytes; ++i) e[i] = static_cast<uint8_t>(i);
    return e;
  }
  platform::WaveFormat format;
  int calls = 0;

 private:
  int buffers_;
  unsigned next_ = 0;
};

platform::FakePlaybackScript FloatStereoOutput() {
  platform::FakePlaybackScript script;
  script.mix.formatTag = platform::kWaveFormatIeeeFloat;
  script.mix.bitsPerSample = 32;
  script.mix.blockAlign = 8;
  script.mix.avgBytesPerSec = 8 * 48000;
  return script;
}

TEST(LoopbackPlayback, FillsTheWholeSecondThenWhatEachHalfFreesUntilSilence) {
  platform::FakePlaybackDevice device(FloatStereoOutput());
  CountingSink sink(3);
  EXPECT_EQ(LoopbackPlayback(&sink, &device), 0);
  EXPECT_EQ(sink.format.bitsPerSample, 16);
  EXPECT_EQ(device.started_format.blockAlign, 4);
  EXPECT_EQ(device.buffer_frames, 48000);
  EXPECT_EQ(device.writes, (std::vector<int>{192000, 96000, 96000}));
  EXPECT_EQ(device.written, sink.Expected(384000));
  EXPECT_TRUE(device.drained_before_close);
  EXPECT_TRUE(device.closed);
}

TEST(LoopbackPlayback, AFailingOutputEndsTheLoop) {
  platform::FakePlaybackScript script = FloatStereoOutput();
  script.failAfterWrites = 2;
  platform::FakePlaybackDevice device(script);
  CountingSink sink(10);
  EXPECT_EQ(LoopbackPlayback(&sink, &device), -1);
  EXPECT_EQ(sink.calls, 3);
  EXPECT_FALSE(device.drained_before_close);
  EXPECT_TRUE(device.closed);
}

TEST(ResampleLinear, InterpolatesBetweenNeighboursAndEndsOnTheLastSample) {
  const int16_t src[] = {0, 100, 200, 300, 400, 1000};
  int16_t dst[10] = {};
  ASSERT_EQ(ResampleLinear(src, 6, dst, 10), 10);
  // Step 4/8: every second output lies halfway between two inputs.
  EXPECT_EQ(std::vector<int16_t>(dst, dst + 10), (std::vector<int16_t>{0, 50, 100, 150, 200, 250, 300, 350, 400, 1000}));
}

TEST(ResampleLinear, TwoOutputsAreTheFirstAndTheLastSample) {
  const int16_t src[] = {7, 100, 200, -9};
  int16_t dst[2] = {};
  ASSERT_EQ(ResampleLinear(src, 4, dst, 2), 2);
  EXPECT_EQ(dst[0], 7);
  EXPECT_EQ(dst[1], -9);
}

}  // namespace
