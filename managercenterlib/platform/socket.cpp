#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>

#include "platform/socket_address.h"

namespace platform {
namespace {

std::atomic<SendFailureHook> g_sendFailureHook{nullptr};

// Waits for room to write until `end`: false when the time ran out, the wait failed or
// the socket is in error or shut down.
bool WaitWritableUntil(int socket, std::chrono::steady_clock::time_point end) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{socket, POLLOUT, 0};
    const int rc = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return false;
    if (rc == 0) continue;  // the loop sees the time run out
    return !(pfd.revents & (POLLERR | POLLHUP | POLLNVAL));
  }
}

bool SetIntOption(int s, int level, int name, int value) {
  return ::setsockopt(s, level, name, &value, sizeof value) == 0;
}

}  // namespace

bool ResolveIpv4(const char* host, uint32_t* address) {
  if (!host || !*host || !address) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) return false;
  const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  *address = ntohl(in->sin_addr.s_addr);
  freeaddrinfo(result);
  return true;
}

int TcpConnectBegin(uint32_t address, uint16_t port) {
  if (address == 0) return kNoSocket;
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return kNoSocket;
  const sockaddr_in sa = MakeAddress(address, port);
  // A connect that a signal interrupted goes on by itself, as one in progress does.
  if (::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS &&
      errno != EINTR) {
    ::close(s);
    return kNoSocket;
  }
  return s;
}

ConnectWait WaitConnected(int socket, int wakeFd, int timeoutMs) {
  if (socket < 0) return ConnectWait::kFailed;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  pollfd pfds[2] = {{socket, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int rc = ::poll(pfds, count, wait);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return ConnectWait::kFailed;
    // The socket becomes writable (or in error) when the handshake ended either way.
    if (pfds[0].revents) {
      int error = 0;
      socklen_t len = sizeof error;
      const bool ok = !(pfds[0].revents & POLLNVAL) && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
                      error == 0;
      return ok ? ConnectWait::kConnected : ConnectWait::kFailed;
    }
    return ConnectWait::kWoken;
  }
}

bool TcpConnectFinish(int socket, bool keepAlive, bool noDelay) {
  // Sends bound their own waits; the socket blocks again for the plain receives.
  const int flags = ::fcntl(socket, F_GETFL);
  return flags >= 0 && ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
         (!keepAlive || SetIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1)) &&
         (!noDelay || SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, 1));
}

namespace {

// The three steps of a connect with one wait of `timeoutMs` (negative: the system's).
int ConnectAndFinish(uint32_t address, uint16_t port, int timeoutMs, bool keepAlive, bool noDelay) {
  const int s = TcpConnectBegin(address, port);
  if (s == kNoSocket) return kNoSocket;
  if (WaitConnected(s, -1, timeoutMs) != ConnectWait::kConnected || !TcpConnectFinish(s, keepAlive, noDelay)) {
    ::close(s);
    return kNoSocket;
  }
  return s;
}

}  // namespace

int TcpConnect(uint32_t address, uint16_t port, bool keepAlive) {
  return ConnectAndFinish(address, port, -1, keepAlive, false);
}

int TcpConnectWithin(uint32_t address, uint16_t port, int timeoutMs) {
  return ConnectAndFinish(address, port, timeoutMs, true, true);
}

bool SendAll(int socket, const void* data, size_t len) {
  if (socket < 0) return false;
  if (SendFailureHook hook = g_sendFailureHook.load(); hook && hook(socket)) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  while (len > 0) {
    const ssize_t n = ::send(socket, p, len, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool SendAllWithin(int socket, const void* data, size_t len, int timeoutMs) {
  return SendWithin(socket, data, len, timeoutMs) == static_cast<long>(len);
}

long SendWithin(int socket, const void* data, size_t len, int timeoutMs) {
  if (socket < 0) return -1;
  if (SendFailureHook hook = g_sendFailureHook.load(); hook && hook(socket)) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const auto* p = static_cast<const unsigned char*>(data);
  size_t sent = 0;
  while (sent < len) {
    const ssize_t n = ::send(socket, p + sent, len - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    if (!WaitWritableUntil(socket, end)) break;
  }
  return static_cast<long>(sent);
}

InputReady WaitForInput(int socket, int wakeFd, int timeoutMs) {
  InputReady ready;
  pollfd pfds[2];
  nfds_t count = 0;
  if (socket >= 0) pfds[count++] = pollfd{socket, POLLIN, 0};
  if (wakeFd >= 0) pfds[count++] = pollfd{wakeFd, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(pfds, count, timeoutMs < 0 ? -1 : timeoutMs);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    ready.failed = true;
    return ready;
  }
  for (nfds_t i = 0; i < count; ++i) {
    if (!pfds[i].revents) continue;
    if (pfds[i].fd == socket) {
      if (pfds[i].revents & POLLNVAL) ready.failed = true;
      ready.socket = true;
    } else {
      ready.woken = true;
    }
  }
  return ready;
}

int WaitReadable(int socket, int timeoutMs) {
  if (socket < 0) return -1;
  pollfd pfd{socket, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&pfd, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return -1;
  if (rc == 0) return 0;
  if (pfd.revents & POLLNVAL) return -1;
  return 1;  // readable, hung up or in error: the receive tells which
}

long ReceiveSome(int socket, void* buffer, size_t capacity) {
  ssize_t n;
  do {
    n = ::recv(socket, buffer, capacity, 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long ReceiveAvailable(int socket, void* buffer, size_t capacity) {
  ssize_t n;
  do {
    n = ::recv(socket, buffer, capacity, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNothingYet;
  return static_cast<long>(n);
}

int CloseSocket(int socket) {
  if (socket < 0) return 0;
  return ::close(socket) == 0 ? 0 : -1;
}

int TcpListenLoopback(uint16_t* port, int backlog) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return kNoSocket;
  const int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in sa = MakeAddress(INADDR_LOOPBACK, port ? *port : 0);
  socklen_t len = sizeof sa;
  if (::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, backlog) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    ::close(s);
    return kNoSocket;
  }
  if (port) *port = ntohs(sa.sin_port);
  return s;
}

int AcceptConnection(int listener, int timeoutMs) {
  if (WaitReadable(listener, timeoutMs) != 1) return kNoSocket;
  int s;
  do {
    s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  } while (s < 0 && errno == EINTR);
  return s < 0 ? kNoSocket : s;
}

void ShutdownSocket(int socket) {
  if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

void ResetConnection(int socket) {
  if (socket < 0) return;
  const linger abort{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  // Putting another socket in its place closes the connected one, which sends the reset
  // once no call of another thread holds it any more.
  const int placeholder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (placeholder < 0) {
    ::shutdown(socket, SHUT_RDWR);
    return;
  }
  ::dup3(placeholder, socket, O_CLOEXEC);
  ::close(placeholder);
}

void SetSendFailureHookForTest(SendFailureHook hook) { g_sendFailureHook.store(hook); }

}  // namespace platform
