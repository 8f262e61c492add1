// The PCM source: reads 16-bit mono samples and hands out one 256-byte IMA ADPCM
// block (505 samples) per frame. It is the base of the capture sources, which reuse
// its frame buffer, its coder state and its block encoder.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/file_source_if.h"
#include "audio/ima_adpcm.h"
#include "platform/file_read.h"

class QWLWavSource : public QWLFileSourceIf {
 public:
  QWLWavSource();
  ~QWLWavSource() override;

  // Opens a PCM WAVE file; its samples are read from byte 44 on as 16-bit mono,
  // whatever the header says of channels and bits. 0, or -1 (the source is closed).
  // Only a regular file opens, and the open never waits (a FIFO or a device gives -1).
  int Open(const char* path, int reserve, char*** frameData, int** frameLength) override;
  // One ADPCM block behind the reserve; 505,000,000 / sample rate microseconds (60
  // for a rate that is not positive), -1 when fewer than 505 samples are left.
  int ReadFrame() override;
  bool Seek(int seconds) override;  // always false
  bool Close() override;            // always false

  // Encodes one block of 505 samples with the source's state; does nothing unless
  // pcm and out are set, bytes >= 1,010 and outSize >= 256. Returns 0.
  int EncodeBlock(const short* pcm, int bytes, char* out, int outSize);

 protected:
  static constexpr int kPcmDataOffset = 44;

  // Makes room for reserve + one block and sets the frame length to that size.
  void PrepareFrameBuffer(int reserve);
  // Gives the caller the addresses of the frame buffer pointer and of the length.
  void HandOutFrame(char*** frameData, int** frameLength);
  // The frame duration of one block at the current sample rate.
  int BlockDurationUs() const;

  platform::ReadOnlyFile file_;
  int64_t read_offset_ = 0;  // where the next block's samples start
  char* frame_data_ = nullptr;  // the frame buffer handed out by address; aliases storage_
  int32_t frame_length_ = kImaAdpcmBlockBytes;
  int32_t reserve_ = 0;
  ImaAdpcmState state_{};

 private:
  std::unique_ptr<char[]> storage_;
  int32_t allocated_ = 0;
};
