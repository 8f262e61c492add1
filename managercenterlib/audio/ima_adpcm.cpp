#include "audio/ima_adpcm.h"

#include <algorithm>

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

int ClampIndex(int index) { return std::min(std::max(index, 0), kImaAdpcmMaxIndex); }

// The coder's state lives in locals (registers) while a block is coded: through a
// pointer it would be stored and reloaded for every sample, since the output bytes
// may alias it. Selections are masks rather than branches, for the data decides them.

// All ones when `condition` holds, else all zeros.
inline int MaskIf(bool condition) { return -static_cast<int>(condition); }

// The predictor's change for each step index and the three magnitude bits of a code:
// step / 8, plus step for bit 4, step / 2 for bit 2, step / 4 for bit 1 (the halves and
// quarters are shifts). The decoder looks it up: one load instead of its sums.
class DeltaTable {
 public:
  constexpr DeltaTable() : deltas_() {
    for (int index = 0; index <= kImaAdpcmMaxIndex; ++index) {
      const int step = kStepTable[index];
      for (int bits = 0; bits < 8; ++bits)
        deltas_[index][bits] = (step >> 3) + (bits & 4 ? step : 0) + (bits & 2 ? step >> 1 : 0) + (bits & 1 ? step >> 2 : 0);
    }
  }
  constexpr int operator()(int index, int code) const { return deltas_[index][code & 7]; }

 private:
  int32_t deltas_[kImaAdpcmMaxIndex + 1][8];
};
constexpr DeltaTable kDelta;

// Moves predictor and index on by `code` whose magnitude bits make `delta`: the shared
// second half of encoder and decoder.
inline int Apply(int code, int delta, int& predictor, int& index) {
  const int negative = MaskIf(code & 8);
  predictor = std::min(std::max(predictor + ((delta ^ negative) - negative), -kSampleLimit), kSampleLimit);
  index = ClampIndex(index + kIndexTable[code]);
  return predictor;
}

// The sample that `code` reconstructs. `row` is the index clamped to the tables;
// `index` moves on from its value as it was.
inline int DecodeStep(int code, int row, int& predictor, int& index) {
  return Apply(code, kDelta(row, code), predictor, index);
}

// The code of `sample` at the step index `row` (0..88); moves predictor and index on.
// The delta is built from the very parts of the step that the code's bits took.
inline int EncodeStep(int sample, int row, int& predictor, int& index) {
  const int step = kStepTable[row];
  int diff = sample - predictor;
  const int negative = MaskIf(diff < 0);
  diff = (diff ^ negative) - negative;
  int code = negative & 8;
  int delta = step >> 3;
  const int four = MaskIf(diff >= step);
  code |= four & 4;
  diff -= four & step;
  delta += four & step;
  const int two = MaskIf(diff >= (step >> 1));
  code |= two & 2;
  diff -= two & (step >> 1);
  delta += two & (step >> 1);
  const int one = MaskIf(diff >= (step >> 2));
  code |= one & 1;
  delta += one & (step >> 2);
  Apply(code, delta, predictor, index);
  return code;
}

}  // namespace

// The single-sample calls take any index: the step comes from the index clamped to
// the table, the next index from the index as it was.
int ImaAdpcmEncodeSample(int sample, ImaAdpcmState* state) {
  int predictor = state->predictor, index = state->index;
  const int code = EncodeStep(sample, ClampIndex(index), predictor, index);
  state->predictor = static_cast<int16_t>(predictor);
  state->index = index;
  return code;
}

int16_t ImaAdpcmDecodeSample(int code, ImaAdpcmState* state) {
  int predictor = state->predictor, index = state->index;
  DecodeStep(code & 15, ClampIndex(index), predictor, index);
  state->predictor = static_cast<int16_t>(predictor);
  state->index = index;
  return state->predictor;
}

int ImaAdpcmEncodeBlock(const short samples[kImaAdpcmBlockSamples], ImaAdpcmBlock* out, ImaAdpcmState* state) {
  uint8_t* b = out->bytes;
  int predictor = samples[0];
  int index = ClampIndex(state->index);
  const uint16_t first = static_cast<uint16_t>(samples[0]);
  b[0] = static_cast<uint8_t>(first & 0xFF);
  b[1] = static_cast<uint8_t>(first >> 8);
  b[2] = static_cast<uint8_t>(index);
  b[3] = 0;
  for (int i = 0; i < (kImaAdpcmBlockBytes - 4); ++i) {
    const int low = EncodeStep(samples[2 * i + 1], index, predictor, index);
    const int high = EncodeStep(samples[2 * i + 2], index, predictor, index);
    b[4 + i] = static_cast<uint8_t>(low | (high << 4));
  }
  state->predictor = static_cast<int16_t>(predictor);
  state->index = index;
  return kImaAdpcmBlockSamples;
}

int ImaAdpcmDecodeBlock(const ImaAdpcmBlock* block, short samples[kImaAdpcmBlockSamples]) {
  const uint8_t* b = block->bytes;
  int predictor = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
  int index = ClampIndex(b[2]);
  samples[0] = static_cast<short>(predictor);
  for (int i = 0; i < (kImaAdpcmBlockBytes - 4); ++i) {
    samples[2 * i + 1] = static_cast<short>(DecodeStep(b[4 + i] & 15, index, predictor, index));
    samples[2 * i + 2] = static_cast<short>(DecodeStep(b[4 + i] >> 4, index, predictor, index));
  }
  return kImaAdpcmBlockSamples;
}
