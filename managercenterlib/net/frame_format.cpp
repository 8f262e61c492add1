#include "net/frame_format.h"

namespace vqframe {

void PutLength(unsigned char* dst, uint32_t length) {
  dst[0] = static_cast<unsigned char>(length);
  dst[1] = static_cast<unsigned char>(length >> 8);
  dst[2] = static_cast<unsigned char>(length >> 16);
  dst[3] = static_cast<unsigned char>(length >> 24);
}

uint32_t GetLength(const unsigned char* src) {
  return static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
         static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[3]) << 24;
}

Cut CutServerFrame(const unsigned char* bytes, size_t len, size_t* payloadLength) {
  if (len < kServerHeaderSize) return Cut::kIncomplete;
  const size_t payload = GetLength(bytes + 2);
  if (payload > kMaxServerPayload) return Cut::kTooLong;
  if (len - kServerHeaderSize < payload) return Cut::kIncomplete;
  *payloadLength = payload;
  return Cut::kFrame;
}

}  // namespace vqframe
