#include "audio/circular_buffer.h"

#include <algorithm>
#include <cstring>

CircularBuffer::CircularBuffer() = default;

CircularBuffer::CircularBuffer(int size) { Resize(size); }

CircularBuffer::~CircularBuffer() {
  VQAutoLock hold(&lock_);
  storage_.reset();
}

int CircularBuffer::Resize(int size) {
  if (size < 0) size = 0;
  std::unique_ptr<uint8_t[]> fresh(size > 0 ? new uint8_t[size] : nullptr);
  VQAutoLock hold(&lock_);
  storage_ = std::move(fresh);
  size_ = size;
  // The old bytes are gone with the old storage, so the ring starts over.
  empty_ = true;
  read_ = write_ = 0;
  return 0;
}

int CircularBuffer::UsedLocked() const {
  if (read_ == write_) return empty_ ? 0 : size_;
  return read_ < write_ ? write_ - read_ : write_ + size_ - read_;
}

int CircularBuffer::Write(const void* data, int len) {
  if (len <= 0 || !data) return 0;
  VQAutoLock hold(&lock_);
  if (size_ == 0) return 0;
  const int accepted = len;
  const uint8_t* src = static_cast<const uint8_t*>(data);
  if (len > size_) {  // only the newest size_ bytes can be kept
    src += len - size_;
    len = size_;
  }
  const int free = size_ - UsedLocked();
  if (free < len) read_ = static_cast<int32_t>((int64_t{read_} + len - free) % size_);
  empty_ = false;
  const int first = std::min(len, size_ - write_);
  std::memcpy(storage_.get() + write_, src, first);
  std::memcpy(storage_.get(), src + first, len - first);
  write_ = (write_ + len) % size_;
  return accepted;
}

int CircularBuffer::Read(void* out, int len) {
  if (len <= 0 || !out) return 0;
  VQAutoLock hold(&lock_);
  const int n = std::min(len, UsedLocked());
  if (n == 0) return 0;
  uint8_t* dst = static_cast<uint8_t*>(out);
  const int first = std::min(n, size_ - read_);
  std::memcpy(dst, storage_.get() + read_, first);
  std::memcpy(dst + first, storage_.get(), n - first);
  read_ = (read_ + n) % size_;
  if (read_ == write_) empty_ = true;
  return n;
}

int CircularBuffer::GetUsed() {
  VQAutoLock hold(&lock_);
  return UsedLocked();
}

int CircularBuffer::GetFree() {
  VQAutoLock hold(&lock_);
  return size_ - UsedLocked();
}

void CircularBuffer::Reset() {
  VQAutoLock hold(&lock_);
  empty_ = true;
  read_ = write_ = 0;
}

int CircularBufferReadChunk(CircularBuffer* ring, void* out) {
  if (!ring || ring->GetUsed() < kCircularBufferChunkBytes) return 0;
  return ring->Read(out, kCircularBufferChunkBytes);
}
