// Frames of the control connection. All lengths are unsigned 32-bit little-endian.
//
//   library to server: length n (4 bytes), then n payload bytes
//   server to library: 2 bytes that mean nothing to the library, length L (4 bytes),
//                      then L payload bytes
//
// Frames do not delimit messages: the payload texts of all frames form one stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqframe {

// The largest payload the library accepts from the server; a longer frame breaks the
// stream. The largest real payloads are XML lists of a few MiB.
constexpr size_t kMaxServerPayload = size_t{16} << 20;

constexpr size_t kClientHeaderSize = 4;
constexpr size_t kServerHeaderSize = 6;

void PutLength(unsigned char* dst, uint32_t length);
uint32_t GetLength(const unsigned char* src);

enum class Cut {
  kFrame,       // a whole frame starts the bytes
  kIncomplete,  // more bytes must arrive
  kTooLong,     // its length is above kMaxServerPayload: the stream cannot go on
};

// Looks at the server frame at the start of `bytes`; on kFrame `*payloadLength` is its
// payload length (the payload starts at kServerHeaderSize).
Cut CutServerFrame(const unsigned char* bytes, size_t len, size_t* payloadLength);

}  // namespace vqframe
