#include "audio/webrtc_wave_in_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "capture_test_util.h"

namespace {

// The source's ring, read as it fills.
class CancelledMicrophone : public VQWebRtcWaveInSource {
 public:
  CancelledMicrophone() : VQWebRtcWaveInSource(nullptr) {}
  void Drain(std::vector<int16_t>* out) {
    std::vector<int16_t> s(static_cast<size_t>(ring_.GetUsed() / 2));
    ring_.Read(s.data(), static_cast<int>(s.size() * 2));
    out->insert(out->end(), s.begin(), s.end());
  }
};

double Energy(const std::vector<int16_t>& s, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
  return e;
}

// The near end hears the far end 40 ms later at half its level; after the canceller
// has settled, most of that echo is gone from what reaches the ring.
TEST(WebRtcWaveInSource, TakesTheDelayedFarEndOutOfTheNearEnd) {
  const int rate = 16000, seconds = 8, delay = rate * 40 / 1000;
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 3000);
  std::vector<int16_t> far(static_cast<size_t>(rate * seconds)), near(far.size(), 0);
  double lowPass = 0;
  for (auto& s : far) s = static_cast<int16_t>(lowPass = 0.7 * lowPass + noise(rng));
  for (size_t i = delay; i < near.size(); ++i) near[i] = static_cast<int16_t>(far[i - delay] / 2);

  CancelledMicrophone source;
  ASSERT_TRUE(source.HasCanceller());
  std::vector<int16_t> out;
  // The microphone's buffers (128 samples) do not line up with the canceller's 10-ms
  // frames, and the far end arrives in other pieces.
  for (size_t at = 0; at + 128 <= near.size(); at += 128) {
    source.OnFarEnd(far.data() + at, 256);
    source.OnData(near.data() + at, 256);
    source.Drain(&out);
  }
  ASSERT_GE(out.size(), near.size() - 160);
  const size_t from = static_cast<size_t>(rate * (seconds - 2)), to = out.size();
  const double reductionDb = 10 * std::log10(Energy(near, from, to) / std::max(1.0, Energy(out, from, to)));
  EXPECT_GT(reductionDb, 10.0);
}

TEST(WebRtcWaveInSource, AudioWithoutAFarEndPassesInWholeFrames) {
  CancelledMicrophone source;
  const std::vector<int16_t> pcm = audio_test::Sine(1000, 440, 8000, 16000);
  std::vector<int16_t> out;
  source.OnData(pcm.data(), 150);  // less than one frame, and an odd byte count
  source.Drain(&out);
  EXPECT_TRUE(out.empty());
  source.OnData(pcm.data() + 75, 1850);
  source.Drain(&out);
  EXPECT_EQ(out.size(), 960u);  // six frames of 160; 40 samples wait for more
}

}  // namespace
