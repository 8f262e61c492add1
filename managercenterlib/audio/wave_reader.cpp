#include "audio/wave_reader.h"

#include <cstdio>
#include <cstring>

#include "audio/stdio_file.h"

namespace {

constexpr int kFormatChunkBytes = 24;
constexpr uint32_t kMaxDataBytes = INT32_MAX;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool CWaveReader::ReadAndCheckHeader(std::FILE* file) {
  uint8_t fmt[kFormatChunkBytes];
  if (std::fread(riff_, 1, sizeof riff_, file) != sizeof riff_) return false;
  if (std::memcmp(riff_ + 8, "WAVE", 4) != 0) return false;
  if (std::fread(fmt, 1, sizeof fmt, file) != sizeof fmt) return false;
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
  StdioFile file = OpenFileForReading(path);
  return file && ReadAndCheckHeader(file.get());
}

bool CWaveReader::LoadFile(const char* path) {
  Free();
  StdioFile file = OpenFileForReading(path);
  if (!file || !ReadAndCheckHeader(file.get())) return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const int64_t fileSize = std::ftell(file.get());
  if (fileSize < 0) return false;

  // The RIFF size counts the bytes after its own 8; the walk ends at whichever of
  // that and the file's real end comes first.
  const int64_t riffEnd = 8 + int64_t{Le32(riff_ + 4)};
  const int64_t end = riffEnd < fileSize ? riffEnd : fileSize;
  int64_t pos = 20 + int64_t{format_.size};  // just past the format chunk
  while (pos + 8 <= end) {
    uint8_t chunk[8];
    if (std::fseek(file.get(), static_cast<long>(pos), SEEK_SET) != 0 ||
        std::fread(chunk, 1, sizeof chunk, file.get()) != sizeof chunk)
      break;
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
      const size_t got = std::fread(data_.data() + had, 1, static_cast<size_t>(present), file.get());
      data_.resize(had + got);
      if (got != static_cast<size_t>(present)) break;
    }
    pos += declared + (declared & 1);  // chunks are padded to an even length
  }
  return true;
}

void CWaveReader::Free() { std::vector<uint8_t>().swap(data_); }
