// Reads a file through one window of memory: a walk over nearby offsets costs one
// read per window instead of a seek and a read per item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_read.h"

class FileWindow {
 public:
  static constexpr size_t kWindowBytes = 256 * 1024;

  // False (and nothing open) when the file cannot be opened or its size not told.
  bool Open(const char* path);
  bool IsOpen() const { return file_.IsOpen(); }
  int64_t size() const { return size_; }

  // The `n` bytes at `offset`, valid until the next call; null when the file has
  // fewer than `n` bytes there or cannot be read.
  const unsigned char* At(int64_t offset, size_t n) {
    if (offset >= start_ && offset + static_cast<int64_t>(n) <= start_ + static_cast<int64_t>(filled_))
      return buffer_.data() + (offset - start_);
    return Refill(offset, n);
  }

  // The bytes from `offset` to the end of the window, at least `n` of them (their count
  // in *available), valid until the next call; the window moves to `offset` only when it
  // holds fewer than `n` bytes there. Null as At gives null.
  const unsigned char* Span(int64_t offset, size_t n, size_t* available) {
    const unsigned char* bytes = At(offset, n);
    *available = bytes ? static_cast<size_t>(start_ + static_cast<int64_t>(filled_) - offset) : 0;
    return bytes;
  }

  // The file bytes that the windows of the calling thread have read so far (what a
  // test of a walk's cost counts).
  static uint64_t BytesReadOnThisThread();

  // Asks the processor to fetch the bytes at `offset` early when the window holds them.
  void Prefetch(int64_t offset) const {
#if defined(__GNUC__)
    if (offset >= start_ && offset < start_ + static_cast<int64_t>(filled_))
      __builtin_prefetch(buffer_.data() + (offset - start_));
#else
    (void)offset;
#endif
  }

 private:
  const unsigned char* Refill(int64_t offset, size_t n);

  platform::ReadOnlyFile file_;
  std::vector<unsigned char> buffer_;
  int64_t size_ = -1;
  int64_t start_ = 0;  // file offset of buffer_[0]
  size_t filled_ = 0;  // bytes of buffer_ that hold file bytes
};
