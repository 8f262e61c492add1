// IMA ADPCM, mono blocks of 256 bytes carrying 505 16-bit samples (the mono block
// of the IMA ADPCM WAVE format with a block size of 256). Reconstructed samples are
// clamped to -32,767..32,767, one short of the usual negative limit.
#pragma once

#include <cstdint>

constexpr int kImaAdpcmBlockBytes = 256;
constexpr int kImaAdpcmBlockSamples = 505;
constexpr int kImaAdpcmBlockPcmBytes = kImaAdpcmBlockSamples * 2;  // 1,010
constexpr int kImaAdpcmMaxIndex = 88;

// The coder's state, carried from sample to sample and, for the index, from block to block.
struct ImaAdpcmState {
  int16_t predictor;
  int32_t index;  // 0..88
};

// Little-endian layout: bytes 0-1 sample 0 (int16), byte 2 the step index at the
// start of the block, byte 3 zero, then 252 bytes of 4-bit codes: byte 4 + i holds
// sample 2i + 1 in its low nibble and sample 2i + 2 in its high nibble.
struct ImaAdpcmBlock {
  uint8_t bytes[kImaAdpcmBlockBytes];
};
static_assert(sizeof(ImaAdpcmBlock) == 256, "an ADPCM block is 256 bytes");

// The 4-bit code of `sample`; moves the state on.
int ImaAdpcmEncodeSample(int sample, ImaAdpcmState* state);
// The sample that `code` (low 4 bits) reconstructs; moves the state on.
int16_t ImaAdpcmDecodeSample(int code, ImaAdpcmState* state);

// Encodes 505 samples. The predictor restarts from samples[0]; the index carries
// over from the previous block of the same state. Returns 505.
int ImaAdpcmEncodeBlock(const short samples[kImaAdpcmBlockSamples], ImaAdpcmBlock* out, ImaAdpcmState* state);
// Decodes one block into 505 samples (an index byte above 88 is read as 88). Returns 505.
int ImaAdpcmDecodeBlock(const ImaAdpcmBlock* block, short samples[kImaAdpcmBlockSamples]);
