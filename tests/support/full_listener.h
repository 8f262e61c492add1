// A listener on 127.0.0.1 whose queue of connections not yet accepted is full: Linux then
// drops every further SYN, so a connect to it waits until the system's own connect
// timeout (over two minutes), as a server that does not complete the connect.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/socket.h"

class FullListener {
 public:
  FullListener() {
    listener_ = platform::TcpListenLoopback(&port_, 0);
    if (listener_ == platform::kNoSocket) return;
    // Never accepted: the first fills the queue, the rest make sure of it.
    for (int i = 0; i < 3; ++i) fills_.push_back(platform::TcpConnectBegin(kLoopback, port_));
  }
  ~FullListener() {
    for (int s : fills_) platform::CloseSocket(s);
    platform::CloseSocket(listener_);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  uint16_t Port() const { return port_; }
  // True when a connect to it really waits: one given 300 ms did not complete.
  bool HoldsAConnect() const {
    if (listener_ == platform::kNoSocket) return false;
    const int probe = platform::TcpConnectWithin(kLoopback, port_, 300);
    platform::CloseSocket(probe);
    return probe == platform::kNoSocket;
  }

  static constexpr uint32_t kLoopback = 0x7F000001u;

 private:
  int listener_ = platform::kNoSocket;
  uint16_t port_ = 0;
  std::vector<int> fills_;
};
