// Sockets of the library. A socket is a plain int; kNoSocket (-1) means none.
// Addresses are IPv4 in host byte order; ports are host-order numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int kNoSocket = -1;

// The first IPv4 address that the resolver gives for a dotted address or host name.
// False when the text cannot be resolved.
bool ResolveIpv4(const char* host, uint32_t* address);

// A blocking TCP connect, limited only by the system's own connect timeout. Never
// connects to the zero address. With keepAlive, TCP keep-alive is switched on. Returns
// the socket or kNoSocket.
int TcpConnect(uint32_t address, uint16_t port, bool keepAlive);

// A TCP connect that gives up after timeoutMs, with keep-alive and TCP_NODELAY switched
// on. Never connects to the zero address. Returns the socket or kNoSocket.
int TcpConnectWithin(uint32_t address, uint16_t port, int timeoutMs);

// A TCP connect in three steps, so that its wait can be broken off. Begin starts it on a
// non-blocking socket: the socket, or kNoSocket for the zero address or when no socket
// could be made or the connect failed at once.
int TcpConnectBegin(uint32_t address, uint16_t port);
enum class ConnectWait {
  kConnected,
  kFailed,  // refused, timed out (the system's limit or timeoutMs) or the wait failed
  kWoken,   // `wakeFd` was signalled first; the connect goes on
};
// Waits at most timeoutMs (negative: until the system's own connect timeout) until the
// connect begun on `socket` ended or `wakeFd` (-1: none) is signalled.
ConnectWait WaitConnected(int socket, int wakeFd, int timeoutMs);
// Makes the connected socket blocking again and switches keep-alive and TCP_NODELAY on
// as asked: false when that failed (the socket stays open).
bool TcpConnectFinish(int socket, bool keepAlive, bool noDelay);

// Sends every byte (a partial send is no failure; only an error is). Never raises
// SIGPIPE. False on an error.
bool SendAll(int socket, const void* data, size_t len);

// Sends every byte within `timeoutMs` of real time, waiting for the socket to take more
// whenever its buffer is full. Never raises SIGPIPE. False on an error, or when the time
// ran out before the last byte went (then part of the bytes may have gone).
bool SendAllWithin(int socket, const void* data, size_t len, int timeoutMs);

// Sends as many of the len bytes as go within `timeoutMs` of real time, like
// SendAllWithin: the count sent, fewer than len when an error came or the time ran out;
// -1 for kNoSocket.
long SendWithin(int socket, const void* data, size_t len, int timeoutMs);

// Waits until the socket is readable: 1 readable (or closed by the peer), 0 timed
// out, -1 error.
int WaitReadable(int socket, int timeoutMs);

// What WaitForInput saw.
struct InputReady {
  bool socket = false;  // readable, closed by the peer, or in error: a receive tells which
  bool woken = false;   // the wake descriptor was signalled
  bool failed = false;  // the wait itself failed, or the socket is not open
};
// Waits at most `timeoutMs` (negative: without a limit) until `socket` is readable or
// `wakeFd` is signalled. A socket of kNoSocket is not waited for; nor is a wakeFd of -1.
InputReady WaitForInput(int socket, int wakeFd, int timeoutMs);

// Receives up to `capacity` bytes: the count, 0 when the peer closed, -1 on an error.
long ReceiveSome(int socket, void* buffer, size_t capacity);
// The same without waiting: kNothingYet when no byte is there now.
constexpr long kNothingYet = -2;
long ReceiveAvailable(int socket, void* buffer, size_t capacity);

// 0 when closed (or kNoSocket), -1 when closing failed.
int CloseSocket(int socket);

// A TCP listener on 127.0.0.1 with a queue of `backlog` connections not yet accepted.
// `*port` 0 asks for an ephemeral port; the port bound is written back. Returns the
// socket or kNoSocket.
int TcpListenLoopback(uint16_t* port, int backlog = 64);

// Waits up to timeoutMs for a connection: the new socket, or kNoSocket.
int AcceptConnection(int listener, int timeoutMs);

// Shuts both directions of a socket down without closing it, which wakes a thread
// blocked on it.
void ShutdownSocket(int socket);

// Ends the connection with a reset (SO_LINGER 0: the other side's receive fails instead
// of seeing the end of the stream). The descriptor number stays taken by a socket that is
// not connected, so a thread that still holds it sends and receives nothing and no other
// socket can take the number; CloseSocket frees it as usual.
void ResetConnection(int socket);

// Tests only: while a hook is set and returns true, SendAll fails without sending.
using SendFailureHook = bool (*)(int socket);
void SetSendFailureHookForTest(SendFailureHook hook);

}  // namespace platform
