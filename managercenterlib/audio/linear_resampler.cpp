#include "audio/linear_resampler.h"

void LinearResampler::Configure(int inRate, int outRate) {
  pass_through_ = inRate == outRate || inRate <= 0 || outRate <= 0;
  step_ = pass_through_ ? 0 : (static_cast<uint64_t>(inRate) << kFractionBits) / static_cast<uint64_t>(outRate);
  position_ = 0;
  have_previous_ = false;
}

void LinearResampler::Process(const int16_t* in, size_t count, std::vector<int16_t>* out) {
  if (count == 0) return;
  if (pass_through_) {
    out->insert(out->end(), in, in + count);
    return;
  }
  if (!have_previous_) {  // the stream starts at its first sample
    previous_ = in[0];
    have_previous_ = true;
    ++in;
    --count;
  }
  // Sample 0 is the previous call's last sample, samples 1..count this call's.
  auto at = [&](uint64_t i) -> int64_t { return i == 0 ? previous_ : in[i - 1]; };
  constexpr uint64_t kOne = uint64_t{1} << kFractionBits;
  while ((position_ >> kFractionBits) + 1 <= count) {
    const uint64_t i = position_ >> kFractionBits;
    const int64_t frac = static_cast<int64_t>(position_ & (kOne - 1));
    const int64_t a = at(i), b = at(i + 1);
    out->push_back(static_cast<int16_t>(a + (((b - a) * frac) >> kFractionBits)));
    position_ += step_;
  }
  position_ -= static_cast<uint64_t>(count) << kFractionBits;
  if (count > 0) previous_ = in[count - 1];
}
