#include "audio/mpa_frame_walker.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

#include "audio/file_window.h"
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
constexpr int kPrefetchFrames = 6;
// What the search for the first frame looks at from a position: a header, its frame (at
// most 2,881 bytes) and the header behind it. The search moves the window on only when
// less than this is left in it, so that each byte of the file is read about once.
constexpr size_t kSearchLookAhead = 4096;

// The decoded header for bytes 1 and 2 of a header whose sync bits are set, or a
// frameBytes of 0 when they do not make a usable header.
MpaFrameHeader DecodeHeader(unsigned b1, unsigned b2) {
  const int versionBits = (b1 >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const int layerBits = (b1 >> 1) & 3;    // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
  const int bitrateIndex = (b2 >> 4) & 15;
  const int rateIndex = (b2 >> 2) & 3;
  MpaFrameHeader h{};
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return h;

  h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  h.layer = 4 - layerBits;
  h.bitrateKbps = (h.version == 1 ? kBitratesV1 : kBitratesV2)[h.layer - 1][bitrateIndex];
  h.sampleRate = kSampleRatesV1[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
  h.padded = (b2 >> 1) & 1;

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

// Every header decoded once: indexed by the version and layer bits of byte 1 and the
// bit rate, sample rate and padding bits of byte 2 (the other bits change nothing).
class HeaderTable {
 public:
  HeaderTable() {
    for (unsigned key = 0; key < kKeys; ++key) headers_[key] = DecodeHeader((key >> 7) << 1, (key & 0x7F) << 1);
  }
  static unsigned KeyOf(const unsigned char b[4]) { return ((b[1] >> 1) & 0xFu) << 7 | b[2] >> 1; }
  const MpaFrameHeader& operator[](unsigned key) const { return headers_[key]; }

 private:
  static constexpr unsigned kKeys = 1u << 11;
  MpaFrameHeader headers_[kKeys];
};

const HeaderTable& Headers() {
  static const HeaderTable table;
  return table;
}

bool HasSync(const unsigned char b[4]) { return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0; }

// The table's entry for the header at `b`, or null when it is not a usable header.
const MpaFrameHeader* LookUpHeader(const unsigned char b[4]) {
  if (!HasSync(b)) return nullptr;
  const MpaFrameHeader& h = Headers()[HeaderTable::KeyOf(b)];
  return h.frameBytes > 0 ? &h : nullptr;
}

}  // namespace

std::optional<MpaFrameHeader> ParseMpaFrameHeader(const unsigned char b[4]) {
  const MpaFrameHeader* h = LookUpHeader(b);
  if (!h) return std::nullopt;
  return *h;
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
// The file is read through a window, so that walking costs one read per window.
class MpaWalk {
 public:
  static std::unique_ptr<MpaWalk> Open(const char* path) {
    std::unique_ptr<MpaWalk> walk(new MpaWalk);
    if (!walk->window_.Open(path)) return nullptr;
    walk->Locate();
    return walk;
  }

  int64_t firstFrame() const { return first_frame_; }
  int64_t fileSize() const { return window_.size(); }

  // The header of the frame at `offset` when a whole frame starts there.
  const MpaFrameHeader* FrameAt(int64_t offset) {
    if (offset < 0 || offset + 4 > audio_end_) return nullptr;
    const unsigned char* bytes = window_.At(offset, 4);
    const MpaFrameHeader* h = bytes ? LookUpHeader(bytes) : nullptr;
    if (!h || offset + h->frameBytes > audio_end_) return nullptr;
    return h;
  }

  void Rewind() { position_ = first_frame_; }

  const MpaFrameHeader* Current() { return FrameAt(position_); }

  const MpaFrameHeader* Next() {
    const MpaFrameHeader* h = FrameAt(position_);
    if (!h) return nullptr;
    position_ += h->frameBytes;
    // Frames of a file mostly share one size: the header a few frames on is most
    // likely there, and fetching it now hides the wait for memory.
    window_.Prefetch(position_ + kPrefetchFrames * h->frameBytes);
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

 private:
  MpaWalk() = default;

  // Finds the end of the audio (before a trailing 128-byte tag) and the first frame:
  // right after any ID3v2 tags, or else where players find it (see FindFirstFrame).
  void Locate() {
    const int64_t size = window_.size();
    audio_end_ = size;
    const unsigned char* tag = size >= kId3v1TagBytes ? window_.At(size - kId3v1TagBytes, 3) : nullptr;
    if (tag && std::memcmp(tag, "TAG", 3) == 0) audio_end_ = size - kId3v1TagBytes;

    int64_t offset = 0;
    for (int tags = 0; tags < kMaxLeadingId3v2Tags && offset + 10 <= audio_end_; ++tags) {
      const unsigned char* id3 = window_.At(offset, 10);
      const int64_t tagBytes = id3 ? Id3v2TagBytes(id3) : 0;
      if (tagBytes == 0) break;
      offset += tagBytes;
    }
    first_frame_ = FindFirstFrame(offset);
    position_ = first_frame_;
  }

  // The first frame is at `from` when a whole frame starts there and either ends the
  // audio or is followed by a frame header. Otherwise (a few stray bytes after the tags,
  // padding longer than the tag says) it is where players find it: the next position
  // whose header is followed, at the frame length it gives, by a header of the same
  // version, layer and sample rate; it starts before from + kFirstFrameSearchBytes.
  // -1 when there is none.
  int64_t FindFirstFrame(int64_t from) {
    if (const MpaFrameHeader* h = FrameAt(from); h && (from + h->frameBytes == audio_end_ || FollowedByFrame(from)))
      return from;
    // The last position where the first frame may start.
    const int64_t lastStart = std::min(audio_end_ - 4, from + kFirstFrameSearchBytes - 1);
    for (int64_t p = from + 1; p <= lastStart;) {
      size_t available = 0;
      const unsigned char* bytes =
          window_.Span(p, static_cast<size_t>(std::min<int64_t>(audio_end_ - p, kSearchLookAhead)), &available);
      if (!bytes) return -1;
      // The positions whose look-ahead the window holds; all that are left when the
      // window reaches the end of the audio (a header needs 4 bytes).
      const int64_t windowEnd = p + static_cast<int64_t>(available);
      const int64_t lookAhead = static_cast<int64_t>(kSearchLookAhead);
      const int64_t scanEnd =
          std::min(windowEnd >= audio_end_ ? audio_end_ - 3 : windowEnd - lookAhead + 1, lastStart + 1);
      const void* sync = std::memchr(bytes, 0xFF, static_cast<size_t>(scanEnd - p));
      if (!sync) {
        p = scanEnd;
        continue;
      }
      p += static_cast<const unsigned char*>(sync) - bytes;
      if (FollowedByFrame(p)) return p;
      ++p;
    }
    return -1;
  }

  // Whether a whole frame starts at `p` and the header of a like frame follows it.
  bool FollowedByFrame(int64_t p) {
    const MpaFrameHeader* h = FrameAt(p);
    if (!h) return false;
    const int64_t next = p + h->frameBytes;
    const unsigned char* bytes = next + 4 <= audio_end_ ? window_.At(next, 4) : nullptr;
    const MpaFrameHeader* following = bytes ? LookUpHeader(bytes) : nullptr;
    return following && following->version == h->version && following->layer == h->layer &&
           following->sampleRate == h->sampleRate;
  }

  FileWindow window_;
  int64_t audio_end_ = -1;
  int64_t first_frame_ = -1;
  int64_t position_ = -1;
};

// Live walks by handle. A handle is an int so that it fits the calls' int slots: its
// low bits pick a slot and its high bits count the slot's reuses, so a released handle
// never reaches a walk that took its slot later. Finding a walk takes no lock (it runs
// once per frame); like a FILE*, a handle is used by one thread at a time and not after
// freeMPAFile, while any number of handles are used on different threads at once.
class MpaWalkRegistry {
 public:
  static MpaWalkRegistry& Instance() {
    // Never destroyed: a media session thread that outlives its manager (in a host
    // callback) may close its walk while the process ends.
    static MpaWalkRegistry& registry = *new MpaWalkRegistry;
    return registry;
  }

  // The new walk's handle; 0 when every slot is taken.
  int Add(std::unique_ptr<MpaWalk> walk) {
    VQAutoLock hold(&lock_);
    for (int i = 0; i < kSlots; ++i) {
      const int index = (next_ + i) % kSlots;
      Slot& slot = slots_[index];
      if (slot.walk.load(std::memory_order_relaxed)) continue;
      slot.reuses = slot.reuses % kMaxReuses + 1;
      const int handle = slot.reuses << kSlotBits | index;
      slot.walk.store(walk.release(), std::memory_order_relaxed);
      slot.handle.store(handle, std::memory_order_release);
      next_ = index + 1;
      return handle;
    }
    return 0;
  }

  MpaWalk* Find(int handle) const {
    if (handle <= 0) return nullptr;
    const Slot& slot = slots_[handle & (kSlots - 1)];
    if (slot.handle.load(std::memory_order_acquire) != handle) return nullptr;
    return slot.walk.load(std::memory_order_relaxed);
  }

  void Remove(int handle) {
    if (handle <= 0) return;
    std::unique_ptr<MpaWalk> last;  // deleted after the lock
    VQAutoLock hold(&lock_);
    Slot& slot = slots_[handle & (kSlots - 1)];
    if (slot.handle.load(std::memory_order_relaxed) != handle) return;
    slot.handle.store(0, std::memory_order_relaxed);
    last.reset(slot.walk.exchange(nullptr, std::memory_order_relaxed));
  }

 private:
  static constexpr int kSlotBits = 12;
  static constexpr int kSlots = 1 << kSlotBits;  // walks open at once
  static constexpr int kMaxReuses = INT_MAX >> kSlotBits;

  struct Slot {
    std::atomic<int> handle{0};
    std::atomic<MpaWalk*> walk{nullptr};
    int reuses = 0;  // changed under lock_ only
  };

  VQMutex lock_;  // taken by Add and Remove
  Slot slots_[kSlots];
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
  MpaWalk* walk = MpaWalkRegistry::Instance().Find(handle);
  if (!walk) return -1;
  const MpaFrameHeader* h = nullptr;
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
  while (const MpaFrameHeader* h = walk->Next()) {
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
  const MpaWalk* walk = MpaWalkRegistry::Instance().Find(handle);
  if (!walk || walk->firstFrame() < 0 || walk->firstFrame() > INT32_MAX) return -1;
  return static_cast<int>(walk->firstFrame());
}

void freeMPAFile(int handle) { MpaWalkRegistry::Instance().Remove(handle); }

int64_t seekMPAFileFrame(int handle, int64_t offset) {
  MpaWalk* walk = MpaWalkRegistry::Instance().Find(handle);
  return walk ? walk->SeekFrame(offset) : -1;
}
