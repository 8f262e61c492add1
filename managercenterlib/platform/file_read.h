// A file opened for reading at chosen offsets, without a stream position.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens `path` for reading; false (and nothing open) when it cannot be opened or is
  // not a regular file. The open itself never waits: a FIFO, a device or a socket is
  // refused instead of blocking the caller.
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return fd_ != -1; }

  // The file's byte count, -1 when it cannot be told.
  int64_t Size() const;

  // Reads up to `n` bytes at `offset` into `out`; fewer only at the end of the file.
  // The count read, or -1 on an error.
  int64_t ReadAt(int64_t offset, void* out, size_t n) const;

 private:
  int fd_ = -1;
};

}  // namespace platform
