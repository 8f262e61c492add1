// The IMA ADPCM coder on arbitrary blocks and samples.
//
// Input: a block to decode (the first 256 bytes, zero-padded) and, after it, the samples
// to encode (little-endian, zero-padded) with the step index to start from in byte 256.
// Checked besides the sanitizers: decoding a block that the encoder made gives back the
// encoder's own reconstruction (the coder's state after the last sample), and the first
// sample exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/ima_adpcm.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t input[kImaAdpcmBlockBytes + 1 + kImaAdpcmBlockPcmBytes] = {};
  std::memcpy(input, data, size < sizeof input ? size : sizeof input);

  ImaAdpcmBlock block;
  std::memcpy(block.bytes, input, sizeof block.bytes);
  short decoded[kImaAdpcmBlockSamples];
  fuzz::Require(ImaAdpcmDecodeBlock(&block, decoded) == kImaAdpcmBlockSamples);
  fuzz::Touch(decoded, sizeof decoded);

  short samples[kImaAdpcmBlockSamples];
  const uint8_t* pcm = input + kImaAdpcmBlockBytes + 1;
  for (int i = 0; i < kImaAdpcmBlockSamples; ++i)
    samples[i] = static_cast<short>(static_cast<uint16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
  ImaAdpcmState state{};
  state.index = static_cast<int8_t>(input[kImaAdpcmBlockBytes]);  // also outside 0..88
  ImaAdpcmBlock encoded;
  fuzz::Require(ImaAdpcmEncodeBlock(samples, &encoded, &state) == kImaAdpcmBlockSamples);
  fuzz::Require(ImaAdpcmDecodeBlock(&encoded, decoded) == kImaAdpcmBlockSamples);
  fuzz::Require(decoded[0] == samples[0] && decoded[kImaAdpcmBlockSamples - 1] == state.predictor);
  return 0;
}
