#include "audio/file_window.h"

#include <algorithm>

namespace {
thread_local uint64_t t_bytesRead = 0;
}  // namespace

uint64_t FileWindow::BytesReadOnThisThread() { return t_bytesRead; }

bool FileWindow::Open(const char* path) {
  start_ = 0;
  filled_ = 0;
  size_ = -1;
  if (!file_.Open(path)) return false;
  size_ = file_.Size();
  if (size_ < 0) {
    file_.Close();
    return false;
  }
  return true;
}

const unsigned char* FileWindow::Refill(int64_t offset, size_t n) {
  if (offset < 0 || offset > size_ || static_cast<int64_t>(n) > size_ - offset) return nullptr;
  const size_t want = static_cast<size_t>(std::min<int64_t>(std::max(n, kWindowBytes), size_ - offset));
  if (buffer_.size() < want) buffer_.resize(std::max(want, std::min<size_t>(kWindowBytes, static_cast<size_t>(size_))));
  filled_ = 0;
  const int64_t got = file_.ReadAt(offset, buffer_.data(), want);
  if (got > 0) t_bytesRead += static_cast<uint64_t>(got);
  if (got < static_cast<int64_t>(n)) return nullptr;  // an error, or the file shrank
  start_ = offset;
  filled_ = static_cast<size_t>(got);
  return buffer_.data();
}
