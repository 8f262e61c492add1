// The sockets that carry one media stream to the server: one UDP datagram per frame
// with the 12-byte upload header in front, or the frame bytes as they are on a TCP
// connection. The client task manager holds four of them (file and live stream, each
// UDP and TCP) for its whole life and chooses one per stream start.
//
// A send and a close of one object never overlap: a close first shuts the socket down,
// so that a send blocked on a full TCP connection ends at once, and releases the
// descriptor only when no send uses it; a send after the close finds no socket and
// fails. So media bytes never reach a descriptor number that the process reuses.
//
// A TCP stream carries its units back to back with nothing to mark where one ends, so a
// unit that does not go whole (the server stopped reading for longer than the send's
// bound, or the connection broke) tears the stream: the socket closes at once and is
// marked torn, so that no later unit starts inside the cut one; the owner ends the
// stream. Open and Close clear the mark.
#pragma once

#include <cstdint>
#include <mutex>

class VQUdpSocket {
 public:
  VQUdpSocket() = default;
  VQUdpSocket(const VQUdpSocket&) = delete;
  VQUdpSocket& operator=(const VQUdpSocket&) = delete;
  virtual ~VQUdpSocket();  // closes a socket still held

  // Opens a socket to (host, port), closing what the object held; host is a dotted
  // address or a name. 0, or -1 when it cannot be resolved or opened.
  virtual int Open(const char* host, int port);
  // 0, or -1 when closing failed; 0 also when nothing was held.
  virtual int Close();
  // Sends len bytes as one datagram: the count sent, or -1.
  virtual int Send(const char* data, int len);
  // Waits up to 10 ms for a datagram: 0 with *got unchanged when none came; 0 with the
  // count in *got (the sender becomes the peer); otherwise an error code.
  virtual int Receive(char* buf, int size, int* got);
  virtual bool IsTcp() const { return false; }

  bool IsOpen() const;
  // A send closed the stream because its unit did not go whole (see above).
  bool Torn() const;

 protected:
  // Puts a new socket in place of what the object held (which is closed).
  void Install(int socket, uint32_t peerAddress, uint16_t peerPort);

  // With lock_ held, after a unit went out short: closes the socket and marks the
  // stream torn, unless a Close is already taking the socket away.
  void TearAfterShortUnit();

  std::mutex lock_;       // serialises Send, Receive, Open and Close
  int socket_ = -1;       // written under lock_ and handle_lock_; read under either
  uint32_t peer_address_ = 0;  // host byte order; guarded by lock_
  uint16_t peer_port_ = 0;

 private:
  // Held only for short steps, never across a send: a close shuts the socket down under
  // it while a send still holds lock_.
  mutable std::mutex handle_lock_;
  bool closing_ = false;  // a Close shut the socket down and waits for lock_; handle_lock_
  bool torn_ = false;     // guarded by handle_lock_
};

class VQTcpSocket : public VQUdpSocket {
 public:
  ~VQTcpSocket() override;
  // Connects to (host, port) within a bounded time, with keep-alive and no delay.
  int Open(const char* host, int port) override;
  // Sends all len bytes (bounded in time): len, or fewer (-1 for none) when the time ran
  // out or the connection broke, which tears the stream (see above).
  int Send(const char* data, int len) override;
  // Waits up to 60 ms and receives up to size bytes into buf: 0 (count in *got), or -1.
  int Receive(char* buf, int size, int* got) override;
  bool IsTcp() const override { return true; }
};

// The 12 zero bytes in front of every frame on a UDP stream.
constexpr int kUploadHeaderBytes = 12;
// The largest frame that one UDP datagram can carry behind the upload header.
constexpr int kMaxUdpFrameBytes = 65507 - kUploadHeaderBytes;
