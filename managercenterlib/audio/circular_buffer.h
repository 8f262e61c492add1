// The locked byte ring between a capture thread and the code that cuts frames out of
// the captured audio. Every operation takes the ring's lock, so one thread may write
// while another reads. A write that does not fit drops the oldest bytes: the ring
// keeps the newest audio.
#pragma once

#include <cstdint>
#include <memory>

#include "net/vq_mutex.h"

class CircularBuffer {
 public:
  CircularBuffer();  // no storage until Resize
  explicit CircularBuffer(int size);
  CircularBuffer(const CircularBuffer&) = delete;
  CircularBuffer& operator=(const CircularBuffer&) = delete;
  ~CircularBuffer();

  // New storage of `size` bytes; the ring starts empty. 0.
  int Resize(int size);
  // Copies `len` bytes in, dropping the oldest bytes when they do not fit (of a write
  // larger than the ring only its last `size` bytes are kept). len, or 0 when len is
  // not positive or the ring has no storage.
  int Write(const void* data, int len);
  // Copies out up to `len` of the oldest bytes; the number copied.
  int Read(void* out, int len);
  int GetUsed();
  int GetFree();
  void Reset();

 private:
  int UsedLocked() const;

  std::unique_ptr<uint8_t[]> storage_;
  bool empty_ = true;
  int32_t size_ = 0;
  int32_t read_ = 0;   // 0..size-1
  int32_t write_ = 0;  // 0..size-1
  VQMutex lock_;
};

// Bytes that CircularBufferReadChunk takes at once: 100 ms of 16 kHz mono 16-bit audio.
constexpr int kCircularBufferChunkBytes = 3200;

// Reads kCircularBufferChunkBytes into `out` when at least that many are buffered;
// the number of bytes read (0 when fewer are there).
int CircularBufferReadChunk(CircularBuffer* ring, void* out);
