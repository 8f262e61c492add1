// Our MPEG audio frame walker, behind the five calls through which the MP3 file
// source learns where its frames are. It skips leading ID3v2 tags, reads MPEG-1, 2
// and 2.5 headers of Layers I to III, finds the first frame (right after the tags, or
// past stray bytes where a header is followed by a second one, within the first
// kFirstFrameSearchBytes behind the tags: the cost of an open does not grow with the
// file, and a file without a frame there has none), and walks frame by
// frame from there without resynchronising over junk: the walk ends at the first bytes
// that are not a whole valid frame (a trailing tag, a truncated last frame, a
// free-format or a reserved header), so the source's own reads stay in step with it.
// The file is read through a window of memory, not a seek and a read per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The first frame starts within this many bytes behind the leading ID3v2 tags.
constexpr int64_t kFirstFrameSearchBytes = 1 << 20;
// At most this many ID3v2 tags back to back at the start are skipped, each by the size
// it states.
constexpr int kMaxLeadingId3v2Tags = 16;

// One decoded 4-byte MPEG audio frame header.
struct MpaFrameHeader {
  int version;      // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
  int layer;        // 1, 2 or 3
  int bitrateKbps;  // from the bit rate table; never 0 (free format is refused)
  int sampleRate;   // Hz
  bool padded;
  int frameBytes;   // the whole frame, its 4 header bytes included
  int durationUs;   // samples per frame x 1,000,000 / sample rate, truncated
};

// The header at `bytes`, or nothing when the 4 bytes are not a usable frame header.
std::optional<MpaFrameHeader> ParseMpaFrameHeader(const unsigned char bytes[4]);

// The byte length of the ID3v2 tag (header, body and footer) that starts with the
// 10 bytes given, or 0 when they are not the header of an ID3v2 tag.
int64_t Id3v2TagBytes(const unsigned char header[10]);

// The 280-byte block that LoadMP3Info fills.
struct MpaFileInfo {
  int32_t firstFrameOffset;  // bytes before the first frame
  int32_t sampleRate;        // of the first frame, Hz
  int32_t bitrateKbps;       // average over the whole walk, rounded
  int32_t totalBytes;        // the file's size
  int32_t frameCount;
  int32_t audioEndOffset;    // where the last whole frame ends
  int32_t durationMs;
  int32_t reserved[61];
  int32_t firstFrameBit;     // firstFrameOffset x 8; added before a bit offset is turned into bytes
  int32_t durationSeconds;
};
static_assert(sizeof(MpaFileInfo) == 280, "the info block is 280 bytes");
static_assert(offsetof(MpaFileInfo, bitrateKbps) == 8, "bit rate at byte 8");
static_assert(offsetof(MpaFileInfo, totalBytes) == 12, "total byte count at byte 12");
static_assert(offsetof(MpaFileInfo, firstFrameBit) == 272, "seek word at byte 272");
static_assert(offsetof(MpaFileInfo, durationSeconds) == 276, "duration at byte 276");

// Modes of getFrameInfo.
enum MpaFrameInfoMode {
  kMpaFrameInfoRewind = 0,  // back to the first frame; reports it without moving on
  kMpaFrameInfoNext = 2,    // reports the next frame of the walk and steps over it
};

// A walk handle for any file that can be opened for reading (0 otherwise, and 0 while
// 4,096 walks are open): whether it holds MPEG audio shows in the calls below. Like a
// FILE*, a handle is used by one thread at a time and not after freeMPAFile; different
// handles are independent.
int initMPAFile(const char* path);

// 0 on success. kMpaFrameInfoNext gives the byte length (header included) and the
// play time in microseconds of the next frame in file order; non-zero when the walk
// has ended. Any output pointer may be null.
int getFrameInfo(int handle, int mode, int* frequency, int* bitrate, int* framesize, int* duration);

// 0 and the block (an MpaFileInfo of 280 bytes) filled when the file holds at least
// one whole frame; non-zero, and the block untouched, otherwise.
int LoadMP3Info(const char* path, void* info);

// The byte offset of the first frame; negative when there is none.
int getMPAFileFrameBegin(int handle);

void freeMPAFile(int handle);

// Moves the walk to the first frame that starts at or after `offset` and gives that
// frame's offset (the end of the walk when no frame is left); negative on failure.
// Lets a seek land on a frame boundary so that the source stays in step.
int64_t seekMPAFileFrame(int handle, int64_t offset);
