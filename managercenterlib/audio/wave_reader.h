// Reads the header of a PCM WAVE file and, on request, the bytes of its data chunks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/file_read.h"

class CWaveReader {
 public:
  CWaveReader() = default;
  CWaveReader(const CWaveReader&) = delete;
  CWaveReader& operator=(const CWaveReader&) = delete;
  virtual ~CWaveReader() = default;

  // True when the file says "WAVE" at bytes 8-11 and is followed by a "fmt" chunk of
  // format tag 1 (PCM). Channels, bits and sizes are not looked at. Both reads open only
  // a regular file, without waiting (a FIFO or a device gives false at once).
  bool ReadHeader(const char* path);
  int GetSampleRate() const { return format_.sampleRate; }

  // The header checks of ReadHeader, then the bytes of every "data" chunk, joined.
  // Chunk sizes are walked within the RIFF size and the file's real end; a chunk
  // that runs past the end contributes the bytes that are there.
  bool LoadFile(const char* path);
  void Free();
  bool HasData() const { return !data_.empty(); }
  const uint8_t* data() const { return data_.data(); }
  int32_t dataBytes() const { return static_cast<int32_t>(data_.size()); }

  // Two flags the reader keeps, true and false from its construction on; nothing in the
  // library sets or reads them.
  bool FirstFlag() const { return firstFlag_; }
  bool SecondFlag() const { return secondFlag_; }

 private:
  // The format chunk as it stands in the file: id, size and the 16 bytes of PCM format.
  struct FormatChunk {
    char id[4];
    uint32_t size;
    int16_t formatTag;
    uint16_t channels;
    int32_t sampleRate;
    int32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
  };

  bool ReadAndCheckHeader(const platform::ReadOnlyFile& file);

  uint8_t riff_[12] = {};
  FormatChunk format_{};
  std::vector<uint8_t> data_;
  bool firstFlag_ = true;
  bool secondFlag_ = false;
};
