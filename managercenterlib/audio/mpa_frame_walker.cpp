#include "audio/mpa_frame_walker.h"

#include <climits>
#include <cstring>
#include <map>
#include <memory>

#include "audio/stdio_file.h"
#include "net/vq_mutex.h"

namespace {

// Bit rates in kbit/s by index 0-14 (index 0 is free format, 15 is invalid).
constexpr int kBitratesV1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // Layer III
};
constexpr int kBitratesV2[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // Layer II
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // Layer III
};
constexpr int kSampleRatesV1[3] = {44100, 48000, 32000};

constexpr int kId3v1TagBytes = 128;

}  // namespace

std::optional<MpaFrameHeader> ParseMpaFrameHeader(const unsigned char b[4]) {
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;
  const int versionBits = (b[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const int layerBits = (b[1] >> 1) & 3;    // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
  const int bitrateIndex = (b[2] >> 4) & 15;
  const int rateIndex = (b[2] >> 2) & 3;
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    return std::nullopt;

  MpaFrameHeader h{};
  h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  h.layer = 4 - layerBits;
  h.bitrateKbps = (h.version == 1 ? kBitratesV1 : kBitratesV2)[h.layer - 1][bitrateIndex];
  h.sampleRate = kSampleRatesV1[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
  h.padded = (b[2] >> 1) & 1;

  const int bitsPerSecond = h.bitrateKbps * 1000;
  const int pad = h.padded ? 1 : 0;
  int samples;
  if (h.layer == 1) {
    samples = 384;
    h.frameBytes = (12 * bitsPerSecond / h.sampleRate + pad) * 4;
  } else if (h.layer == 2 || h.version == 1) {
    samples = 1152;
    h.frameBytes = 144 * bitsPerSecond / h.sampleRate + pad;
  } else {
    samples = 576;
    h.frameBytes = 72 * bitsPerSecond / h.sampleRate + pad;
  }
  h.durationUs = static_cast<int>(int64_t{samples} * 1'000'000 / h.sampleRate);
  return h;
}

int64_t Id3v2TagBytes(const unsigned char h[10]) {
  if (std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF) return 0;
  if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return 0;  // the size is four 7-bit bytes
  const int64_t body = (int64_t{h[6]} << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
  const bool hasFooter = h[5] & 0x10;
  return 10 + body + (hasFooter ? 10 : 0);
}

namespace {

// One walk over one file: where the frames start and end, and where the walk is.
class MpaWalk {
 public:
  static std::unique_ptr<MpaWalk> Open(const char* path) {
    StdioFile file = OpenFileForReading(path);
    if (!file) return nullptr;
    std::unique_ptr<MpaWalk> walk(new MpaWalk(std::move(file)));
    walk->Locate();
    return walk;
  }

  int64_t firstFrame() const { return first_frame_; }
  int64_t fileSize() const { return file_size_; }

  // The header of the frame at `offset` when a whole frame starts there.
  std::optional<MpaFrameHeader> FrameAt(int64_t offset) {
    if (offset < 0 || offset + 4 > audio_end_) return std::nullopt;
    unsigned char bytes[4];
    if (!ReadAt(offset, bytes, 4)) return std::nullopt;
    std::optional<MpaFrameHeader> h = ParseMpaFrameHeader(bytes);
    if (!h || offset + h->frameBytes > audio_end_) return std::nullopt;
    return h;
  }

  void Rewind() { position_ = first_frame_; }

  std::optional<MpaFrameHeader> Current() { return FrameAt(position_); }

  std::optional<MpaFrameHeader> Next() {
    std::optional<MpaFrameHeader> h = FrameAt(position_);
    if (h) position_ += h->frameBytes;
    return h;
  }

  // Moves to the first frame at or after `offset`, or to where the walk ends.
  int64_t SeekFrame(int64_t offset) {
    if (first_frame_ < 0) return -1;
    position_ = first_frame_;
    while (position_ < offset) {
      if (!Next()) break;
    }
    return position_;
  }

  VQMutex& lock() { return lock_; }

 private:
  explicit MpaWalk(StdioFile file) : file_(std::move(file)) {}

  bool ReadAt(int64_t offset, unsigned char* out, size_t n) {
    if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, file_.get()) == n;
  }

  // Finds the file's size, the end of the audio (before a trailing 128-byte tag)
  // and the first frame (right after any ID3v2 tags).
  void Locate() {
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) return;
    file_size_ = std::ftell(file_.get());
    if (file_size_ < 0) return;
    audio_end_ = file_size_;
    unsigned char tag[3];
    if (file_size_ >= kId3v1TagBytes && ReadAt(file_size_ - kId3v1TagBytes, tag, 3) &&
        std::memcmp(tag, "TAG", 3) == 0)
      audio_end_ = file_size_ - kId3v1TagBytes;

    int64_t offset = 0;
    unsigned char id3[10];
    while (offset + 10 <= audio_end_ && ReadAt(offset, id3, 10)) {
      const int64_t tagBytes = Id3v2TagBytes(id3);
      if (tagBytes == 0) break;
      offset += tagBytes;
    }
    if (FrameAt(offset)) first_frame_ = offset;
    position_ = first_frame_;
  }

  StdioFile file_;
  VQMutex lock_;
  int64_t file_size_ = -1;
  int64_t audio_end_ = -1;
  int64_t first_frame_ = -1;
  int64_t position_ = -1;
};

// Live walks by handle. A handle is an int so that it fits the calls' int slots.
class MpaWalkRegistry {
 public:
  static MpaWalkRegistry& Instance() {
    static MpaWalkRegistry registry;
    return registry;
  }

  int Add(std::unique_ptr<MpaWalk> walk) {
    VQAutoLock hold(&lock_);
    do {
      next_ = next_ == INT_MAX ? 1 : next_ + 1;
    } while (walks_.count(next_) != 0);
    walks_.emplace(next_, std::shared_ptr<MpaWalk>(std::move(walk)));
    return next_;
  }

  std::shared_ptr<MpaWalk> Find(int handle) {
    VQAutoLock hold(&lock_);
    auto it = walks_.find(handle);
    return it == walks_.end() ? nullptr : it->second;
  }

  void Remove(int handle) {
    std::shared_ptr<MpaWalk> last;  // released after the lock
    VQAutoLock hold(&lock_);
    auto it = walks_.find(handle);
    if (it == walks_.end()) return;
    last = std::move(it->second);
    walks_.erase(it);
  }

 private:
  VQMutex lock_;
  std::map<int, std::shared_ptr<MpaWalk>> walks_;
  int next_ = 0;
};

int32_t ClampToInt32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

void Report(const MpaFrameHeader& h, int* frequency, int* bitrate, int* framesize, int* duration) {
  if (frequency) *frequency = h.sampleRate;
  if (bitrate) *bitrate = h.bitrateKbps;
  if (framesize) *framesize = h.frameBytes;
  if (duration) *duration = h.durationUs;
}

}  // namespace

int initMPAFile(const char* path) {
  std::unique_ptr<MpaWalk> walk = MpaWalk::Open(path);
  return walk ? MpaWalkRegistry::Instance().Add(std::move(walk)) : 0;
}

int getFrameInfo(int handle, int mode, int* frequency, int* bitrate, int* framesize, int* duration) {
  std::shared_ptr<MpaWalk> walk = MpaWalkRegistry::Instance().Find(handle);
  if (!walk) return -1;
  VQAutoLock hold(&walk->lock());
  std::optional<MpaFrameHeader> h;
  if (mode == kMpaFrameInfoRewind) {
    walk->Rewind();
    h = walk->Current();
  } else if (mode == kMpaFrameInfoNext) {
    h = walk->Next();
  }
  if (!h) return -1;
  Report(*h, frequency, bitrate, framesize, duration);
  return 0;
}

int LoadMP3Info(const char* path, void* info) {
  if (!info) return -1;
  std::unique_ptr<MpaWalk> walk = MpaWalk::Open(path);
  if (!walk || walk->firstFrame() < 0) return -1;

  int64_t frames = 0, audioBytes = 0, durationUs = 0, end = walk->firstFrame();
  int sampleRate = 0;
  while (std::optional<MpaFrameHeader> h = walk->Next()) {
    if (frames == 0) sampleRate = h->sampleRate;
    ++frames;
    audioBytes += h->frameBytes;
    durationUs += h->durationUs;
    end += h->frameBytes;
  }

  MpaFileInfo out{};
  out.firstFrameOffset = ClampToInt32(walk->firstFrame());
  out.sampleRate = sampleRate;
  // bits per millisecond = kbit/s
  out.bitrateKbps = ClampToInt32(durationUs > 0 ? (audioBytes * 8000 + durationUs / 2) / durationUs : 0);
  out.totalBytes = ClampToInt32(walk->fileSize());
  out.frameCount = ClampToInt32(frames);
  out.audioEndOffset = ClampToInt32(end);
  out.durationMs = ClampToInt32(durationUs / 1000);
  out.firstFrameBit = ClampToInt32(walk->firstFrame() * 8);
  out.durationSeconds = ClampToInt32(durationUs / 1'000'000);
  std::memcpy(info, &out, sizeof out);
  return 0;
}

int getMPAFileFrameBegin(int handle) {
  std::shared_ptr<MpaWalk> walk = MpaWalkRegistry::Instance().Find(handle);
  if (!walk || walk->firstFrame() < 0 || walk->firstFrame() > INT32_MAX) return -1;
  return static_cast<int>(walk->firstFrame());
}

void freeMPAFile(int handle) { MpaWalkRegistry::Instance().Remove(handle); }

int64_t seekMPAFileFrame(int handle, int64_t offset) {
  std::shared_ptr<MpaWalk> walk = MpaWalkRegistry::Instance().Find(handle);
  if (!walk) return -1;
  VQAutoLock hold(&walk->lock());
  return walk->SeekFrame(offset);
}
