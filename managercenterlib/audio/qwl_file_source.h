// The MP3 file source: streams the frames of an MP3 file one by one, unchanged.
// Our frame walker tells it where each frame ends and how long it plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/file_source_if.h"
#include "audio/file_window.h"
#include "audio/mpa_frame_walker.h"

class QWLFileSource : public QWLFileSourceIf {
 public:
  QWLFileSource();
  ~QWLFileSource() override;

  // 0, or -1 when the file cannot be opened or holds no MPEG audio frame (within the
  // first kFirstFrameSearchBytes behind its leading tags). Its cost does not grow with
  // the file's length. A failed Open leaves the source closed (ReadFrame gives -1)
  // until the next good Open.
  int Open(const char* path, int reserve, char*** frameData, int** frameLength) override;
  // One whole frame behind the reserve; its duration in microseconds, -1 at the end.
  int ReadFrame() override;
  // Moves to the frame at `seconds` (by the average bit rate); false past the end. The
  // first Seek after an Open walks the whole file for its bit rate and duration.
  bool Seek(int seconds) override;
  // Releases the walk; false when none was held.
  bool Close() override;
  int GetTotalBytes() override;
  virtual int GetPlayedSeconds();

  // Payload room of the frame buffer (grows to the largest frame, never shrinks).
  int capacity() const { return capacity_; }

 private:
  static constexpr int kInitialCapacity = 512;
  static constexpr int kHeaderBytes = 4;

  void ReleaseWalk();
  void CloseAll();
  bool EnsureBuffer(int payload);

  MpaFileInfo info_{};  // the figures of the whole walk once walked_
  std::string path_;
  bool walked_ = false;
  int64_t file_offset_ = 0;  // where the next frame starts; a file may pass 2 GiB
  FileWindow file_;  // read through a window: one read per 256 KiB, not per frame
  std::unique_ptr<char[]> storage_;
  int32_t allocated_ = 0;  // bytes of storage_
  char* frame_data_ = nullptr;  // the frame buffer handed out by address; aliases storage_
  int32_t capacity_ = kInitialCapacity;
  int32_t frame_length_ = 0;
  int32_t reserve_ = 0;
  int32_t played_ms_ = 0;
  int32_t walk_handle_ = 0;
  int32_t frame_info_mode_ = kMpaFrameInfoRewind;
};
