#include "audio/ima_adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "audio_test_util.h"

using audio_test::Bytes;

namespace {

std::vector<ImaAdpcmBlock> EncodeAll(const std::vector<int16_t>& pcm, ImaAdpcmState state = {}) {
  std::vector<ImaAdpcmBlock> blocks(pcm.size() / kImaAdpcmBlockSamples);
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(ImaAdpcmEncodeBlock(pcm.data() + i * kImaAdpcmBlockSamples, &blocks[i], &state), 505);
  return blocks;
}

std::vector<int16_t> DecodeAll(const std::vector<ImaAdpcmBlock>& blocks) {
  std::vector<int16_t> pcm(blocks.size() * kImaAdpcmBlockSamples);
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(ImaAdpcmDecodeBlock(&blocks[i], pcm.data() + i * kImaAdpcmBlockSamples), 505);
  return pcm;
}

Bytes Head(const ImaAdpcmBlock& b, size_t n) { return Bytes(b.bytes, b.bytes + n); }

// An IMA ADPCM WAVE file (format 0x11, mono, 256-byte blocks of 505 samples).
Bytes ImaAdpcmWav(const std::vector<ImaAdpcmBlock>& blocks, uint32_t rate) {
  using namespace audio_test;
  const uint32_t dataBytes = static_cast<uint32_t>(blocks.size() * kImaAdpcmBlockBytes);
  Bytes b;
  PutText(b, "RIFF");
  PutLe32(b, 4 + (8 + 20) + (8 + 4) + 8 + dataBytes);
  PutText(b, "WAVEfmt ");
  PutLe32(b, 20);
  PutLe16(b, 0x11);
  PutLe16(b, 1);
  PutLe32(b, rate);
  PutLe32(b, rate * kImaAdpcmBlockBytes / kImaAdpcmBlockSamples);
  PutLe16(b, kImaAdpcmBlockBytes);
  PutLe16(b, 4);
  PutLe16(b, 2);
  PutLe16(b, kImaAdpcmBlockSamples);
  PutText(b, "fact");
  PutLe32(b, 4);
  PutLe32(b, static_cast<uint32_t>(blocks.size() * kImaAdpcmBlockSamples));
  PutText(b, "data");
  PutLe32(b, dataBytes);
  for (const ImaAdpcmBlock& block : blocks) b.insert(b.end(), block.bytes, block.bytes + kImaAdpcmBlockBytes);
  return b;
}

// The IMA ADPCM step as the textbook writes it, branch by branch, kept apart from the
// library's coder as an oracle.
namespace textbook {

const int kSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int Reconstruct(int code, int& predictor, int& index) {
  const int step = kSteps[Clamp(index, 0, 88)];
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  predictor = Clamp(code & 8 ? predictor - delta : predictor + delta, -32767, 32767);
  index = Clamp(index + kIndexMoves[code & 7], 0, 88);
  return predictor;
}

int Encode(int sample, int& predictor, int& index) {
  const int step = kSteps[Clamp(index, 0, 88)];
  int diff = sample - predictor, code = 0;
  if (diff < 0) code = 8, diff = -diff;
  if (diff >= step) code |= 4, diff -= step;
  if (diff >= step >> 1) code |= 2, diff -= step >> 1;
  if (diff >= step >> 2) code |= 1;
  Reconstruct(code, predictor, index);
  return code;
}

ImaAdpcmBlock EncodeBlock(const int16_t* samples, int& index) {
  ImaAdpcmBlock b{};
  int predictor = samples[0];
  b.bytes[0] = static_cast<uint8_t>(samples[0] & 0xFF);
  b.bytes[1] = static_cast<uint8_t>((samples[0] >> 8) & 0xFF);
  b.bytes[2] = static_cast<uint8_t>(index);
  for (int i = 0; i < 252; ++i) {
    const int low = Encode(samples[2 * i + 1], predictor, index);
    b.bytes[4 + i] = static_cast<uint8_t>(low | Encode(samples[2 * i + 2], predictor, index) << 4);
  }
  return b;
}

}  // namespace textbook

}  // namespace

// Signals of every kind (tones, noise, full-scale squares, steps, silence) code to the
// textbook's bytes, and decode to the textbook's samples.
TEST(ImaAdpcm, BlocksMatchTheTextbookCoderOnEveryKindOfSignal) {
  std::mt19937 rng(11);
  std::vector<int16_t> pcm;
  const std::vector<int16_t> tone = audio_test::Sine(40 * 505, 1234, 20000, 16000);
  pcm.insert(pcm.end(), tone.begin(), tone.end());
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (int i = 0; i < 40 * 505; ++i) pcm.push_back(static_cast<int16_t>(any(rng)));
  for (int i = 0; i < 20 * 505; ++i) pcm.push_back(static_cast<int16_t>(i / 5 % 2 ? -32768 : 32767));
  for (int i = 0; i < 20 * 505; ++i) pcm.push_back(static_cast<int16_t>(i % 700 < 350 ? 12000 : -3000));
  pcm.insert(pcm.end(), 10 * 505, 0);

  ImaAdpcmState state{};
  int index = 0;
  for (size_t at = 0; at < pcm.size(); at += 505) {
    SCOPED_TRACE(at / 505);
    ImaAdpcmBlock ours;
    ImaAdpcmEncodeBlock(pcm.data() + at, &ours, &state);
    const ImaAdpcmBlock theirs = textbook::EncodeBlock(pcm.data() + at, index);
    ASSERT_EQ(Head(ours, 256), Head(theirs, 256));
    ASSERT_EQ(state.index, index);

    short decoded[505];
    ImaAdpcmDecodeBlock(&ours, decoded);
    int predictor = decoded[0], decodeIndex = ours.bytes[2];
    for (int k = 1; k < 505; ++k) {
      const int nibble = ours.bytes[4 + (k - 1) / 2] >> ((k - 1) % 2 * 4) & 15;
      ASSERT_EQ(decoded[k], textbook::Reconstruct(nibble, predictor, decodeIndex)) << "sample " << k;
    }
  }
}

// The one-sample calls accept any index in the state: the step comes from the index
// clamped to the table, the next index from the index as it was.
TEST(ImaAdpcm, SampleCallsTakeAnyIndexAsTheTextbookDoes) {
  for (int start : {-5, 0, 40, 88, 91, 200}) {
    for (int code = 0; code < 16; ++code) {
      SCOPED_TRACE(testing::Message() << "index " << start << ", code " << code);
      ImaAdpcmState state{1000, start};
      int predictor = 1000, index = start;
      EXPECT_EQ(ImaAdpcmDecodeSample(code, &state), textbook::Reconstruct(code, predictor, index));
      EXPECT_EQ(state.index, index);
    }
    for (int sample : {-32768, -700, 0, 999, 32767}) {
      SCOPED_TRACE(testing::Message() << "index " << start << ", sample " << sample);
      ImaAdpcmState state{-20, start};
      int predictor = -20, index = start;
      EXPECT_EQ(ImaAdpcmEncodeSample(sample, &state), textbook::Encode(sample, predictor, index));
      EXPECT_EQ(state.predictor, predictor);
      EXPECT_EQ(state.index, index);
    }
  }
}

TEST(ImaAdpcm, SilenceEncodesToAZeroBlock) {
  ImaAdpcmState state{};
  ImaAdpcmBlock block;
  std::fill(std::begin(block.bytes), std::end(block.bytes), 0xAA);
  const std::vector<int16_t> zeros(505, 0);
  ImaAdpcmEncodeBlock(zeros.data(), &block, &state);
  EXPECT_EQ(Head(block, 256), Bytes(256, 0));
  EXPECT_EQ(state.index, 0);
}

TEST(ImaAdpcm, GoldenBlocks) {
  // Sample 1 goes in the low nibble of byte 4, sample 2 in its high nibble.
  std::vector<int16_t> spike(505, 0);
  spike[1] = 1000;
  std::vector<ImaAdpcmBlock> blocks = EncodeAll(spike);
  EXPECT_EQ(Head(blocks[0], 6), (Bytes{0x00, 0x00, 0x00, 0x00, 0xA7, 0x08}));

  // A 1 kHz sine of amplitude 8,000 at 16 kHz; the second block starts from its own
  // first sample (-3,061) with the index that the first block left (65).
  blocks = EncodeAll(audio_test::Sine(2 * 505, 1000, 8000, 16000));
  EXPECT_EQ(Head(blocks[0], 16),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x77, 0x77, 0x77, 0xe7, 0xbc, 0x99, 0x21, 0x35, 0x34, 0x02, 0xb8, 0xdc}));
  EXPECT_EQ(Head(blocks[1], 4), (Bytes{0x0b, 0xf4, 0x41, 0x00}));
}

TEST(ImaAdpcm, IndexCarriesFromBlockToBlockAndPredictorRestarts) {
  const std::vector<int16_t> pcm = audio_test::Sine(3 * 505, 440, 12000, 16000);
  ImaAdpcmState state{};
  ImaAdpcmBlock first, second, alone;
  ImaAdpcmEncodeBlock(pcm.data(), &first, &state);
  const int carried = state.index;
  ASSERT_NE(carried, 0);
  state.predictor = 12345;  // not used: each block restarts from its first sample
  ImaAdpcmEncodeBlock(pcm.data() + 505, &second, &state);
  EXPECT_EQ(second.bytes[2], carried);
  EXPECT_EQ(int16_t(second.bytes[0] | second.bytes[1] << 8), pcm[505]);

  ImaAdpcmState fresh{0, carried};
  ImaAdpcmEncodeBlock(pcm.data() + 505, &alone, &fresh);
  EXPECT_EQ(Head(alone, 256), Head(second, 256));
}

TEST(ImaAdpcm, ReconstructionIsClampedToPlusMinus32767) {
  ImaAdpcmState state{-32000, 88};
  EXPECT_EQ(ImaAdpcmDecodeSample(0xF, &state), -32767);
  EXPECT_EQ(state.index, 88);
  state = {32000, 88};
  EXPECT_EQ(ImaAdpcmDecodeSample(0x7, &state), 32767);

  // Full-scale negative input never reconstructs to -32,768.
  std::vector<int16_t> pcm(2 * 505);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 8) % 2 ? -32768 : 32767;
  const std::vector<int16_t> decoded = DecodeAll(EncodeAll(pcm));
  int low = 0;
  for (size_t i = 0; i < decoded.size(); ++i)
    if (i % 505 != 0) low = std::min<int>(low, decoded[i]);
  EXPECT_EQ(low, -32767);
}

TEST(ImaAdpcm, DecoderReadsAnIndexAbove88As88) {
  std::vector<ImaAdpcmBlock> blocks = EncodeAll(audio_test::Sine(505, 300, 9000, 16000), ImaAdpcmState{0, 88});
  ASSERT_EQ(blocks[0].bytes[2], 88);
  const std::vector<int16_t> at88 = DecodeAll(blocks);
  blocks[0].bytes[2] = 200;
  EXPECT_EQ(DecodeAll(blocks), at88);
}

TEST(ImaAdpcm, EncoderAndDecoderAgreeAndTrackTheSignal) {
  const std::vector<int16_t> pcm = audio_test::Sine(20 * 505, 523, 10000, 16000);
  ImaAdpcmState enc{};
  std::vector<int16_t> tracked;
  for (size_t i = 0; i < pcm.size(); i += 505) {
    ImaAdpcmBlock b;
    const int indexBefore = enc.index;
    ImaAdpcmEncodeBlock(pcm.data() + i, &b, &enc);
    // The decoder follows the encoder's own reconstruction sample by sample.
    ImaAdpcmState dec{pcm[i], indexBefore};
    ImaAdpcmState mirror{pcm[i], indexBefore};
    short out[505];
    ImaAdpcmDecodeBlock(&b, out);
    for (int k = 1; k < 505; ++k) {
      const int code = ImaAdpcmEncodeSample(pcm[i + k], &mirror);
      EXPECT_EQ(out[k], ImaAdpcmDecodeSample(code, &dec));
      EXPECT_EQ(out[k], mirror.predictor);
    }
    tracked.insert(tracked.end(), out, out + 505);
  }
  double err = 0;
  for (size_t i = 505; i < pcm.size(); ++i) err = std::max(err, std::abs(double(pcm[i]) - tracked[i]));
  EXPECT_LT(err, 1200) << "ADPCM follows a 10,000-amplitude sine closely";
}

// sox's IMA ADPCM WAVE decoder gives exactly our decoder's samples.
TEST(ImaAdpcm, SoxDecodesOurBlocksToOurSamples) {
  REQUIRE_COMMAND("sox");
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-3000, 3000);
  std::vector<int16_t> pcm = audio_test::Sine(60 * 505, 700, 14000, 16000);
  for (size_t i = 0; i < pcm.size(); ++i) {
    if (i > 30 * 505) pcm[i] = static_cast<int16_t>(pcm[i] / 2 + noise(rng));
    if (i / 2000 % 3 == 2) pcm[i] = static_cast<int16_t>(i % 97 < 48 ? 9000 : -9000);  // steps
  }
  const std::vector<ImaAdpcmBlock> blocks = EncodeAll(pcm);
  const std::vector<int16_t> ours = DecodeAll(blocks);
  ASSERT_LT(*std::max_element(ours.begin(), ours.end()), 32767) << "stay clear of the clamp";
  ASSERT_GT(*std::min_element(ours.begin(), ours.end()), -32767) << "stay clear of the clamp";

  audio_test::TempDir dir;
  audio_test::WriteFile(dir.File("ima.wav"), ImaAdpcmWav(blocks, 16000));
  ASSERT_EQ(audio_test::Run("sox " + audio_test::Quoted(dir.File("ima.wav")) + " -t raw -e signed -b 16 -L " +
                            audio_test::Quoted(dir.File("out.raw"))),
            0);
  const Bytes raw = audio_test::ReadFile(dir.File("out.raw"));
  Bytes expected;
  for (int16_t s : ours) audio_test::PutLe16(expected, static_cast<uint16_t>(s));
  ASSERT_EQ(raw.size(), expected.size());
  EXPECT_TRUE(raw == expected) << "first difference at byte "
                               << (std::mismatch(raw.begin(), raw.end(), expected.begin()).first - raw.begin());
}
