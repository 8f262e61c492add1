// A UDP receive session: it keeps a NAT binding to the server open with a 12-byte
// "nat_open" datagram every 5 s and hands the ADPCM bytes of each datagram from the
// target port to its owner. The library keeps it (the player session derives from it)
// but runs none.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/wake_event.h"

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
  // Opens a UDP socket to the target and starts the receive thread: 0, or -1 when the
  // target cannot be resolved, the socket or the thread cannot be made, or it runs already.
  virtual int Start();
  // Ends the receive thread at once and waits for it; 0 (also when none ran).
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

 private:
  void ReceiveLoop(int socket, uint32_t address, uint16_t port);

  std::mutex thread_lock_;  // Start and Stop from any thread
  std::thread thread_;      // guarded by thread_lock_
  platform::WakeEvent wake_;
};

