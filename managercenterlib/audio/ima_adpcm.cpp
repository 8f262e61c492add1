#include "audio/ima_adpcm.h"

namespace {

constexpr int32_t kStepTable[kImaAdpcmMaxIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kSampleLimit = 32767;

int ClampIndex(int index) { return index < 0 ? 0 : index > kImaAdpcmMaxIndex ? kImaAdpcmMaxIndex : index; }

// Applies `code` to the state: the shared second half of the encoder and the decoder.
int16_t Reconstruct(int code, ImaAdpcmState* state) {
  const int step = kStepTable[ClampIndex(state->index)];
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  int predictor = (code & 8) ? state->predictor - delta : state->predictor + delta;
  if (predictor > kSampleLimit) predictor = kSampleLimit;
  if (predictor < -kSampleLimit) predictor = -kSampleLimit;
  state->predictor = static_cast<int16_t>(predictor);
  state->index = ClampIndex(state->index + kIndexTable[code]);
  return state->predictor;
}

}  // namespace

int ImaAdpcmEncodeSample(int sample, ImaAdpcmState* state) {
  const int step = kStepTable[ClampIndex(state->index)];
  int diff = sample - state->predictor;
  int code = 0;
  if (diff < 0) {
    code = 8;
    diff = -diff;
  }
  if (diff >= step) {
    code |= 4;
    diff -= step;
  }
  if (diff >= step >> 1) {
    code |= 2;
    diff -= step >> 1;
  }
  if (diff >= step >> 2) code |= 1;
  Reconstruct(code, state);
  return code;
}

int16_t ImaAdpcmDecodeSample(int code, ImaAdpcmState* state) { return Reconstruct(code & 15, state); }

int ImaAdpcmEncodeBlock(const short samples[kImaAdpcmBlockSamples], ImaAdpcmBlock* out, ImaAdpcmState* state) {
  uint8_t* b = out->bytes;
  state->predictor = samples[0];
  state->index = ClampIndex(state->index);
  const uint16_t first = static_cast<uint16_t>(samples[0]);
  b[0] = static_cast<uint8_t>(first & 0xFF);
  b[1] = static_cast<uint8_t>(first >> 8);
  b[2] = static_cast<uint8_t>(state->index);
  b[3] = 0;
  for (int i = 0; i < (kImaAdpcmBlockBytes - 4); ++i) {
    const int low = ImaAdpcmEncodeSample(samples[2 * i + 1], state);
    const int high = ImaAdpcmEncodeSample(samples[2 * i + 2], state);
    b[4 + i] = static_cast<uint8_t>(low | (high << 4));
  }
  return kImaAdpcmBlockSamples;
}

int ImaAdpcmDecodeBlock(const ImaAdpcmBlock* block, short samples[kImaAdpcmBlockSamples]) {
  const uint8_t* b = block->bytes;
  ImaAdpcmState state;
  state.predictor = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
  state.index = ClampIndex(b[2]);
  samples[0] = state.predictor;
  for (int i = 0; i < (kImaAdpcmBlockBytes - 4); ++i) {
    samples[2 * i + 1] = ImaAdpcmDecodeSample(b[4 + i] & 15, &state);
    samples[2 * i + 2] = ImaAdpcmDecodeSample(b[4 + i] >> 4, &state);
  }
  return kImaAdpcmBlockSamples;
}
