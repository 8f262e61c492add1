// Receivers on 127.0.0.1 for tests of the media streams: a UDP sink keeps every datagram
// it gets, a TCP sink the byte stream of the connections it accepts (one after another).
// Each collects on its own thread; a test waits with a deadline until enough arrived.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/wake_event.h"

class UdpSink {
 public:
  // On 127.0.0.1 with an ephemeral port, or on (address, port) given in host byte order;
  // a test checks Port() != 0 before use.
  UdpSink();
  UdpSink(uint32_t address, uint16_t port);
  ~UdpSink();
  UdpSink(const UdpSink&) = delete;
  UdpSink& operator=(const UdpSink&) = delete;

  uint16_t Port() const { return port_; }
  // True once at least `count` datagrams arrived; false when the deadline passed first.
  bool WaitForDatagrams(size_t count, int timeoutMs = 5000);
  std::vector<std::string> Datagrams() const;
  // The source port of the last datagram (0 before the first).
  uint16_t LastSenderPort() const;
  // Sends one datagram from the sink's own socket (its port) to 127.0.0.1:port.
  bool SendTo(uint16_t port, const std::string& bytes) const;

 private:
  void Collect();

  int socket_ = -1;
  uint16_t port_ = 0;
  platform::WakeEvent stop_;
  mutable std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<std::string> datagrams_;
  uint16_t last_sender_port_ = 0;
  std::thread thread_;
};

class TcpSink {
 public:
  TcpSink();  // a test checks Port() != 0 before use
  ~TcpSink();
  TcpSink(const TcpSink&) = delete;
  TcpSink& operator=(const TcpSink&) = delete;

  uint16_t Port() const { return port_; }
  // True once at least `count` bytes arrived; false when the deadline passed first.
  bool WaitForBytes(size_t count, int timeoutMs = 5000);
  std::string Bytes() const;
  // The number of connections accepted so far.
  int Connections() const;

 private:
  void Collect();
  // Reads one accepted connection until the peer closes it or the sink stops.
  void Drain(int connection);

  int listener_ = -1;
  uint16_t port_ = 0;
  platform::WakeEvent stop_;
  mutable std::mutex lock_;
  std::condition_variable arrived_;
  std::string bytes_;
  int connections_ = 0;
  std::thread thread_;
};

// Reads a connection (one that BareTcpListener accepted) until the peer closes it or
// `timeoutMs` passed: all that arrived.
std::string ReadUntilClosed(int connection, int timeoutMs);

// A TCP listener on 127.0.0.1 that reads nothing by itself: connections wait in its
// queue (a server that stops reading) until a test accepts one to read or write it.
class BareTcpListener {
 public:
  BareTcpListener();  // a test checks Port() != 0 before use
  ~BareTcpListener();  // closes the listener and every accepted connection
  BareTcpListener(const BareTcpListener&) = delete;
  BareTcpListener& operator=(const BareTcpListener&) = delete;

  uint16_t Port() const { return port_; }
  // The next queued connection (waiting up to 5 s), or -1.
  int Accept();

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::vector<int> accepted_;
};
