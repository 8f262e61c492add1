#include "audio/wave_reader.h"

#include <cstring>

namespace {

constexpr int kFormatChunkBytes = 24;
constexpr uint32_t kMaxDataBytes = INT32_MAX;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool CWaveReader::ReadAndCheckHeader(const platform::ReadOnlyFile& file) {
  uint8_t fmt[kFormatChunkBytes];
  if (file.ReadAt(0, riff_, sizeof riff_) != static_cast<int64_t>(sizeof riff_)) return false;
  if (std::memcmp(riff_ + 8, "WAVE", 4) != 0) return false;
  if (file.ReadAt(sizeof riff_, fmt, sizeof fmt) != static_cast<int64_t>(sizeof fmt)) return false;
  std::memcpy(format_.id, fmt, 4);
  format_.size = Le32(fmt + 4);
  format_.formatTag = static_cast<int16_t>(Le16(fmt + 8));
  format_.channels = Le16(fmt + 10);
  format_.sampleRate = static_cast<int32_t>(Le32(fmt + 12));
  format_.byteRate = static_cast<int32_t>(Le32(fmt + 16));
  format_.blockAlign = Le16(fmt + 20);
  format_.bitsPerSample = Le16(fmt + 22);
  return std::memcmp(format_.id, "fmt", 3) == 0 && format_.formatTag == 1;
}

bool CWaveReader::ReadHeader(const char* path) {
  platform::ReadOnlyFile file;
  return file.Open(path) && ReadAndCheckHeader(file);
}

bool CWaveReader::LoadFile(const char* path) {
  Free();
  platform::ReadOnlyFile file;
  if (!file.Open(path) || !ReadAndCheckHeader(file)) return false;
  const int64_t fileSize = file.Size();
  if (fileSize < 0) return false;

  // The RIFF size counts the bytes after its own 8; the walk ends at whichever of
  // that and the file's real end comes first.
  const int64_t riffEnd = 8 + int64_t{Le32(riff_ + 4)};
  const int64_t end = riffEnd < fileSize ? riffEnd : fileSize;
  int64_t pos = 20 + int64_t{format_.size};  // just past the format chunk
  while (pos + 8 <= end) {
    uint8_t chunk[8];
    if (file.ReadAt(pos, chunk, sizeof chunk) != static_cast<int64_t>(sizeof chunk)) break;
    pos += 8;
    const int64_t declared = Le32(chunk + 4);
    const int64_t present = declared < end - pos ? declared : end - pos;
    if (std::memcmp(chunk, "data", 4) == 0 && present > 0) {
      if (int64_t{dataBytes()} + present > kMaxDataBytes) {
        Free();
        return false;
      }
      const size_t had = data_.size();
      data_.resize(had + static_cast<size_t>(present));
      const int64_t got = file.ReadAt(pos, data_.data() + had, static_cast<size_t>(present));
      data_.resize(had + static_cast<size_t>(got > 0 ? got : 0));
      if (got != present) break;
    }
    pos += declared + (declared & 1);  // chunks are padded to an even length
  }
  return true;
}

void CWaveReader::Free() { std::vector<uint8_t>().swap(data_); }
