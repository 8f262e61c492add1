#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/socket.h"
#include "platform/socket_address.h"

namespace platform {
namespace {

constexpr int kSendBufferBytes = 256;
constexpr int kReceiveBufferBytes = 32768;

int BoundUdpSocket(uint32_t address, uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (s < 0) return kNoSocket;
  const sockaddr_in local = MakeAddress(address, port);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(s);
    return kNoSocket;
  }
  return s;
}

// Polls one socket for `events` up to timeoutMs: true when one of them (or an error) came.
bool WaitFor(int socket, short events, int timeoutMs) {
  pollfd pfd{socket, events, 0};
  int rc;
  do {
    rc = ::poll(&pfd, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  return rc > 0 && !(pfd.revents & POLLNVAL);
}

}  // namespace

int UdpOpen() {
  const int s = BoundUdpSocket(INADDR_ANY, 0);
  if (s == kNoSocket) return kNoSocket;
  const int send = kSendBufferBytes;
  const int receive = kReceiveBufferBytes;
  if (::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &send, sizeof send) != 0 ||
      ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receive, sizeof receive) != 0) {
    ::close(s);
    return kNoSocket;
  }
  return s;
}

int UdpBind(uint32_t address, uint16_t* port) {
  const int s = BoundUdpSocket(address, port ? *port : 0);
  if (s == kNoSocket) return kNoSocket;
  const uint16_t bound = LocalPort(s);
  if (bound == 0) {
    ::close(s);
    return kNoSocket;
  }
  if (port) *port = bound;
  return s;
}

long UdpSendTo(int socket, const void* data, size_t len, uint32_t address, uint16_t port, int timeoutMs) {
  if (socket < 0) return -1;
  const sockaddr_in to = MakeAddress(address, port);
  bool waited = false;
  for (;;) {
    const ssize_t n = ::sendto(socket, data, len, MSG_NOSIGNAL | MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || waited) return -1;
    if (!WaitFor(socket, POLLOUT, timeoutMs)) return -1;
    waited = true;
  }
}

long UdpReceiveFrom(int socket, void* buffer, size_t capacity, int timeoutMs, UdpSender* from, int* error) {
  if (socket < 0) {
    if (error) *error = EBADF;
    return -1;
  }
  if (!WaitFor(socket, POLLIN, timeoutMs)) return kNothingYet;
  sockaddr_in sender{};
  socklen_t senderLen = sizeof sender;
  ssize_t n;
  do {
    n = ::recvfrom(socket, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &senderLen);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
    if (error) *error = errno;
    return -1;
  }
  if (from) {
    from->address = ntohl(sender.sin_addr.s_addr);
    from->port = ntohs(sender.sin_port);
  }
  return static_cast<long>(n);
}

uint16_t LocalPort(int socket) {
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &len) != 0) return 0;
  return ntohs(local.sin_port);
}

}  // namespace platform
