// A streaming linear-interpolation resampler of 16-bit mono audio: the position in
// the input is carried from call to call, so packets of any size join seamlessly.
// Equal rates pass the samples through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LinearResampler {
 public:
  // Starts a new stream from `inRate` to `outRate` (both positive).
  void Configure(int inRate, int outRate);
  // Appends the output for `count` more input samples to `out`.
  void Process(const int16_t* in, size_t count, std::vector<int16_t>* out);

 private:
  static constexpr int kFractionBits = 32;

  bool pass_through_ = true;
  uint64_t step_ = 0;      // input samples per output sample, 32.32 fixed point
  uint64_t position_ = 0;  // of the next output, from the last sample of the previous call
  int16_t previous_ = 0;
  bool have_previous_ = false;
};
