// An MP3 file of a few frames behind an ID3v2 tag, cut short inside one more frame, with
// a task of type 26 that plays it: what the client task's stream tests play.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "managers/task_record.h"

namespace media_test {

constexpr uint32_t kMp3Header = 0xFFFB90C4;  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes
constexpr int kMp3FrameBytes = 417;
constexpr int kMp3Frames = 6;

class Mp3Task {
 public:
  explicit Mp3Task(int frames = kMp3Frames) {
    file_ = audio_test::Id3v2Tag(93);
    first_ = file_.size();
    for (int i = 0; i < frames; ++i) {
      frames_.push_back(audio_test::Frame(kMp3Header, kMp3FrameBytes, i));
      audio_test::Append(file_, frames_.back());
    }
    audio_test::Append(file_, audio_test::Slice(audio_test::Frame(kMp3Header, kMp3FrameBytes, 99), 0, 200));
    path_ = dir_.File("a.mp3");
    audio_test::WriteFile(path_, file_);
    tasks::InitTask(task_);
    task_.type = 26;
    task_.sample = 44100;
    std::snprintf(row_.path, sizeof row_.path, "%s", path_.c_str());
    task_.files = &row_;
    task_.file_count = 1;
  }

  const QWLTask& Task() const { return task_; }
  QWLFile& Row() { return row_; }
  const std::vector<audio_test::Bytes>& Frames() const { return frames_; }
  // The whole file, tags and the cut frame included.
  const audio_test::Bytes& FileBytes() const { return file_; }
  // The file's bytes from its first frame to the end of its last whole frame.
  std::string FrameBytes() const {
    return std::string(file_.begin() + first_, file_.begin() + first_ + frames_.size() * kMp3FrameBytes);
  }

 private:
  audio_test::TempDir dir_;
  std::string path_;
  audio_test::Bytes file_;
  size_t first_ = 0;
  std::vector<audio_test::Bytes> frames_;
  QWLFile row_{};
  QWLTask task_;
};

}  // namespace media_test
