// A UDP receive session: it keeps a NAT binding to the server open with a 12-byte
// "nat_open" datagram every 5 s and hands the ADPCM bytes of each datagram from the
// target port to its owner. The library keeps it (the player session derives from it)
// but runs none.
#pragma once

#include <atomic>
#include <cstdint>

// Receives the ADPCM bytes of a live session's datagrams.
class VQLiveAudioSink {
 public:
  virtual void OnLiveAudio(const char* data, int len) = 0;

 protected:
  ~VQLiveAudioSink() = default;
};

class VQLiveSession {
 public:
  explicit VQLiveSession(VQLiveAudioSink* owner);
  virtual ~VQLiveSession();
  VQLiveSession(const VQLiveSession&) = delete;
  VQLiveSession& operator=(const VQLiveSession&) = delete;

  // Stores the target (the host cut at 127 characters).
  void SetTarget(const char* host, int port, int sampleRate);
  virtual int Start();
  virtual int Stop();

  const char* Host() const { return host_; }
  int Port() const { return port_; }
  int SampleRate() const { return sample_rate_; }

 protected:
  char host_[128] = {};
  int port_ = 0;
  int sample_rate_ = 0;
  VQLiveAudioSink* owner_;
  std::atomic<bool> stop_{false};
  // the receive thread and its state: live_session.cpp
};

