// What a media session calls on the manager that owns it (the client task manager).
#pragma once

#include <cstdint>

class VQSessionOwner {
 public:
  // One frame for the file stream's and the live stream's socket; 0, or -1 for null
  // data or a length of 0 or less, or when the frame did not go whole on a TCP stream
  // (which then ends, with its session).
  virtual int SendMedia(const char* data, int len) = 0;
  virtual int SendLiveMedia(const char* data, int len) = 0;
  // Tells the host which file plays now (0 also at the end of a file).
  virtual void NotifyMediaIndex(int index) = 0;
  // A source (re)opened: the FEC encoder starts again with this packet size.
  virtual void ResetFecEncoder(uint16_t packetSize, uint32_t totalBytes) = 0;

 protected:
  ~VQSessionOwner() = default;
};
