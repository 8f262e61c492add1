// Blocking record and playback streams on the PulseAudio server (libpulse-simple), and
// the look-up of the default sink's format. Used by the PulseAudio backends only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/wave_format.h"

struct pa_simple;

namespace platform {

class PulseRecordStream {
 public:
  // Records `format` (PCM of 8 to 32 bits) from `device` (null: the default source) of
  // the server `server` (empty: the default server), fragments of `fragmentBytes`.
  // Null when the server or the device cannot be reached or the format not recorded.
  static std::unique_ptr<PulseRecordStream> Open(const std::string& server, const char* device,
                                                 const WaveFormat& format, size_t fragmentBytes);
  ~PulseRecordStream();
  PulseRecordStream(const PulseRecordStream&) = delete;
  PulseRecordStream& operator=(const PulseRecordStream&) = delete;

  // Blocks until `bytes` bytes are recorded; false on a failure of the stream.
  bool Read(void* out, size_t bytes);

 private:
  explicit PulseRecordStream(pa_simple* stream) : stream_(stream) {}
  pa_simple* stream_;
};

// A blocking playback stream to the server's default sink, with a target buffer of
// `bufferBytes` bytes.
class PulsePlayStream {
 public:
  static std::unique_ptr<PulsePlayStream> Open(const std::string& server, const WaveFormat& format,
                                               size_t bufferBytes);
  ~PulsePlayStream();
  PulsePlayStream(const PulsePlayStream&) = delete;
  PulsePlayStream& operator=(const PulsePlayStream&) = delete;

  bool Write(const void* data, size_t bytes);
  // Microseconds until the last byte written is heard; -1 on a failure.
  int64_t LatencyUs();
  // Blocks until every byte written has been played.
  bool Drain();

 private:
  explicit PulsePlayStream(pa_simple* stream) : stream_(stream) {}
  pa_simple* stream_;
};

// The sample format, rate and channels of the server's default sink, as a wave format
// (float samples as IEEE float), and the name of its monitor source. False when the
// server cannot be reached within `timeoutMs` or has no default sink.
bool QueryDefaultSinkFormat(const std::string& server, int timeoutMs, WaveFormat* format,
                            std::string* monitorSource);

}  // namespace platform
