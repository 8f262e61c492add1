#include "audio/qwl_file_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

QWLFileSource::QWLFileSource() = default;

QWLFileSource::~QWLFileSource() { CloseAll(); }

void QWLFileSource::ReleaseWalk() {
  if (walk_handle_ != 0) freeMPAFile(walk_handle_);
  walk_handle_ = 0;
}

void QWLFileSource::CloseAll() {
  ReleaseWalk();
  file_ = FileWindow();
  path_.clear();
  walked_ = false;
  info_ = MpaFileInfo{};
  file_offset_ = 0;
  frame_length_ = 0;
  played_ms_ = 0;
}

// Room for `payload` bytes behind the reserve; the buffer only ever grows.
bool QWLFileSource::EnsureBuffer(int payload) {
  const int64_t needed = int64_t{payload} + reserve_;
  if (needed <= allocated_) return true;
  if (needed > INT32_MAX) return false;
  std::unique_ptr<char[]> bigger(new char[needed]);
  if (storage_) std::memcpy(bigger.get(), storage_.get(), allocated_);
  storage_ = std::move(bigger);
  allocated_ = static_cast<int32_t>(needed);
  frame_data_ = storage_.get();
  return true;
}

int QWLFileSource::Open(const char* path, int reserve, char*** frameData, int** frameLength) {
  // Everything is prepared aside and taken over only when every step succeeded, so
  // a failed re-open never leaves the old file mixed with the new walk.
  CloseAll();
  if (reserve < 0) return -1;

  const int handle = initMPAFile(path);
  if (handle == 0) return -1;
  struct HandleGuard {
    int h;
    ~HandleGuard() {
      if (h != 0) freeMPAFile(h);
    }
  } guard{handle};

  getFrameInfo(handle, kMpaFrameInfoRewind, nullptr, nullptr, nullptr, nullptr);

  // What the whole walk tells (the average bit rate, the duration) waits for a Seek: an
  // open costs the same for any length of file.
  const int begin = getMPAFileFrameBegin(handle);
  if (begin < 0) {
    std::printf("LoadMP3Info failed\n");  // the file holds no frame
    return -1;
  }

  FileWindow file;
  if (!file.Open(path)) return -1;
  MpaFileInfo info{};
  info.firstFrameOffset = begin;
  info.firstFrameBit = static_cast<int32_t>(std::min<int64_t>(int64_t{begin} * 8, INT32_MAX));
  info.totalBytes = static_cast<int32_t>(std::min<int64_t>(file.size(), INT32_MAX));

  reserve_ = reserve;
  if (!EnsureBuffer(kInitialCapacity)) return -1;

  walk_handle_ = handle;
  guard.h = 0;
  frame_info_mode_ = kMpaFrameInfoNext;
  info_ = info;
  file_ = std::move(file);
  path_ = path;
  walked_ = false;
  file_offset_ = begin;
  capacity_ = allocated_ - reserve_;
  if (frameData) *frameData = &frame_data_;
  if (frameLength) *frameLength = &frame_length_;
  played_ms_ = 0;
  return 0;
}

int QWLFileSource::ReadFrame() {
  if (!file_.IsOpen() || walk_handle_ == 0 || file_offset_ >= file_.size()) return -1;
  const unsigned char* header = file_.At(file_offset_, kHeaderBytes);
  if (!header) return -1;
  std::memcpy(frame_data_ + reserve_, header, kHeaderBytes);

  int length = 0, duration = 0;
  if (getFrameInfo(walk_handle_, frame_info_mode_, nullptr, nullptr, &length, &duration) != 0) return -1;
  if (length <= kHeaderBytes) return -1;

  if (length > capacity_) {
    if (!EnsureBuffer(length)) return -1;  // keeps the header bytes just read
    capacity_ = length;
  }
  const unsigned char* frame = file_.At(file_offset_, static_cast<size_t>(length));
  if (!frame) return -1;
  std::memcpy(frame_data_ + reserve_ + kHeaderBytes, frame + kHeaderBytes, static_cast<size_t>(length - kHeaderBytes));

  file_offset_ += length;
  frame_length_ = length + reserve_;
  played_ms_ += duration / 1000;
  return duration;
}

bool QWLFileSource::Seek(int seconds) {
  if (!file_.IsOpen() || walk_handle_ == 0) return false;
  // The whole walk, once per open, on the thread that seeks (the one that reads frames).
  if (!walked_) {
    MpaFileInfo whole{};
    if (LoadMP3Info(path_.c_str(), &whole) != 0) return false;
    info_ = whole;
    walked_ = true;
  }
  if (seconds > info_.durationSeconds) return false;
  // The bit offset of the first frame, and the file's size, in 64 bits: the info
  // block's 32-bit words stop at 2 GiB (its bit word already at 256 MiB).
  const int64_t firstFrameBit = int64_t{info_.firstFrameOffset} * 8;
  const int64_t target = seconds < 1 ? 0 : (int64_t{seconds} * info_.bitrateKbps * 1000 + firstFrameBit - 1) / 8;
  if (target > file_.size()) return false;
  // Land on a frame boundary, where the walk and our reads stay in step.
  const int64_t frame = seekMPAFileFrame(walk_handle_, target);
  if (frame < 0) return false;
  file_offset_ = frame;
  const int64_t playedMs = int64_t{seconds < 0 ? 0 : seconds} * 1000;
  played_ms_ = playedMs > INT32_MAX ? INT32_MAX : static_cast<int32_t>(playedMs);
  return true;
}

bool QWLFileSource::Close() {
  if (walk_handle_ == 0) return false;
  ReleaseWalk();
  return true;
}

int QWLFileSource::GetTotalBytes() { return info_.totalBytes; }

int QWLFileSource::GetPlayedSeconds() { return played_ms_ > 0 ? played_ms_ / 1000 : 0; }
