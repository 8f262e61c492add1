// UDP sockets of the media streams. A socket is a plain int as in socket.h (kNoSocket,
// -1, means none); addresses are IPv4 in host byte order, ports host-order numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A UDP socket bound to any local address and an ephemeral port, with a send buffer of
// 256 bytes and a receive buffer of 32,768 (the kernel may raise both to its minimum).
// kNoSocket when the socket, the bind or either buffer size fails.
int UdpOpen();

// A UDP socket bound to (address, *port); a *port of 0 asks for an ephemeral port, and
// the port bound is written back. kNoSocket on failure.
int UdpBind(uint32_t address, uint16_t* port);
// The same on 127.0.0.1.
inline int UdpBindLoopback(uint16_t* port) { return UdpBind(0x7F000001u, port); }

// Sends len bytes as one datagram to (address, port), waiting at most timeoutMs for
// room in the send buffer. Never raises SIGPIPE. The count sent, or -1.
long UdpSendTo(int socket, const void* data, size_t len, uint32_t address, uint16_t port, int timeoutMs);

// The sender of a received datagram.
struct UdpSender {
  uint32_t address = 0;
  uint16_t port = 0;
};

// Waits up to timeoutMs for a datagram and receives it, cut at capacity: its count,
// kNothingYet (socket.h) when none came in time, or -1 on an error, whose system code
// goes to *error when error is not null.
long UdpReceiveFrom(int socket, void* buffer, size_t capacity, int timeoutMs, UdpSender* from, int* error);

// The local port that a socket is bound to; 0 when it cannot be read.
uint16_t LocalPort(int socket);

}  // namespace platform
