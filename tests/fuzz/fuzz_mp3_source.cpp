// An MP3 file from anywhere: the frame walker's calls and the MP3 file source that
// streams its frames.
//
// Input: the file. Checked besides the sanitizers: every frame that the source hands out
// starts with a frame header whose length is the frame's, also after a seek, so the
// source's reads stay in step with the walk; a file that opened once opens again.
#include <cstddef>
#include <cstdint>

#include "audio/mpa_frame_walker.h"
#include "audio/qwl_file_source.h"
#include "fuzz_check.h"
#include "fuzz_temp_file.h"

namespace {

constexpr int kReserve = 12;

void WalkFrames(const char* path, size_t size) {
  const int handle = initMPAFile(path);
  if (handle == 0) return;
  int frequency = 0, bitrate = 0, framesize = 0, duration = 0;
  getFrameInfo(handle, kMpaFrameInfoRewind, &frequency, &bitrate, &framesize, &duration);
  size_t frames = 0;
  while (getFrameInfo(handle, kMpaFrameInfoNext, &frequency, &bitrate, &framesize, &duration) == 0) {
    fuzz::Require(framesize > 4 && ++frames <= size);
  }
  fuzz::g_sink = fuzz::g_sink + static_cast<unsigned>(getMPAFileFrameBegin(handle));
  const int64_t middle = seekMPAFileFrame(handle, static_cast<int64_t>(size / 2));
  fuzz::Require(middle < 0 || middle <= static_cast<int64_t>(size));
  freeMPAFile(handle);
}

// Reads frames until the end; each must be one whole frame behind the reserve.
void ReadFrames(QWLFileSource& source, char** const* frameData, int* const* frameLength, size_t size) {
  for (size_t frames = 0; source.ReadFrame() >= 0; ++frames) {
    fuzz::Require(frames < size);
    const int length = **frameLength - kReserve;
    const auto* frame = reinterpret_cast<const unsigned char*>(**frameData + kReserve);
    fuzz::Require(length > 4 && length <= source.capacity());
    fuzz::Touch(frame, static_cast<size_t>(length));
    const std::optional<MpaFrameHeader> header = ParseMpaFrameHeader(frame);
    fuzz::Require(header && header->frameBytes == length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::TempFile file("mc_fuzz_mp3_");
  const char* path = file.Write(data, size);

  MpaFileInfo info{};
  LoadMP3Info(path, &info);
  WalkFrames(path, size);

  QWLFileSource source;
  char** frameData = nullptr;
  int* frameLength = nullptr;
  if (source.Open(path, kReserve, &frameData, &frameLength) != 0) return 0;
  ReadFrames(source, &frameData, &frameLength, size);
  for (int seconds : {1, 0, info.durationSeconds / 2}) {
    if (source.Seek(seconds)) ReadFrames(source, &frameData, &frameLength, size);
  }
  // Opened again, the source starts over from the first frame.
  source.Close();
  fuzz::Require(source.Open(path, kReserve, &frameData, &frameLength) == 0);
  ReadFrames(source, &frameData, &frameLength, size);
  return 0;
}
