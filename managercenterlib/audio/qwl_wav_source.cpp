#include "audio/qwl_wav_source.h"

#include <cstring>

#include "audio/wave_reader.h"

QWLWavSource::QWLWavSource() = default;
QWLWavSource::~QWLWavSource() = default;

void QWLWavSource::PrepareFrameBuffer(int reserve) {
  reserve_ = reserve;
  frame_length_ = reserve + kImaAdpcmBlockBytes;
  if (frame_length_ > allocated_) {
    storage_.reset(new char[frame_length_]());
    allocated_ = frame_length_;
    frame_data_ = storage_.get();
  }
}

void QWLWavSource::HandOutFrame(char*** frameData, int** frameLength) {
  if (frameData) *frameData = &frame_data_;
  if (frameLength) *frameLength = &frame_length_;
}

int QWLWavSource::BlockDurationUs() const {
  return sample_rate_ > 0 ? 505'000'000 / sample_rate_ : 60;
}

int QWLWavSource::Open(const char* path, int reserve, char*** frameData, int** frameLength) {
  file_.Close();
  if (reserve < 0 || reserve > INT32_MAX - kImaAdpcmBlockBytes) return -1;
  CWaveReader header;
  if (!header.ReadHeader(path)) return -1;
  platform::ReadOnlyFile file;
  if (!file.Open(path)) return -1;

  SetSampleRate(header.GetSampleRate());
  file_ = std::move(file);
  read_offset_ = kPcmDataOffset;
  PrepareFrameBuffer(reserve);
  HandOutFrame(frameData, frameLength);
  state_ = ImaAdpcmState{};
  return 0;
}

int QWLWavSource::ReadFrame() {
  uint8_t bytes[kImaAdpcmBlockPcmBytes];
  if (file_.ReadAt(read_offset_, bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) return -1;
  read_offset_ += static_cast<int64_t>(sizeof bytes);
  short pcm[kImaAdpcmBlockSamples];
  for (int i = 0; i < kImaAdpcmBlockSamples; ++i)
    pcm[i] = static_cast<short>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  EncodeBlock(pcm, kImaAdpcmBlockPcmBytes, frame_data_ + reserve_, kImaAdpcmBlockBytes);
  frame_length_ = reserve_ + kImaAdpcmBlockBytes;
  return BlockDurationUs();
}

bool QWLWavSource::Seek(int) { return false; }

bool QWLWavSource::Close() { return false; }

int QWLWavSource::EncodeBlock(const short* pcm, int bytes, char* out, int outSize) {
  if (!pcm || !out || bytes < kImaAdpcmBlockPcmBytes || outSize < kImaAdpcmBlockBytes) return 0;
  ImaAdpcmBlock block;
  ImaAdpcmEncodeBlock(pcm, &block, &state_);
  std::memcpy(out, block.bytes, sizeof block.bytes);
  return 0;
}
