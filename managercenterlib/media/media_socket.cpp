#include "media/media_socket.h"

#include "media/media_target.h"
#include "platform/socket.h"
#include "platform/udp_socket.h"

namespace {

// A UDP send waits this long at most for room in the socket's buffer.
constexpr int kUdpSendLimitMs = 1000;
constexpr int kUdpReceiveWaitMs = 10;
// The run thread opens a TCP stream under the manager's lock, so the connect is bounded.
constexpr int kTcpConnectLimitMs = 3000;
// A server that stops reading holds a session thread no longer than this per frame.
constexpr int kTcpSendLimitMs = 3000;
constexpr int kTcpReceiveWaitMs = 60;

}  // namespace

VQUdpSocket::~VQUdpSocket() { Close(); }

bool VQUdpSocket::IsOpen() const {
  std::lock_guard<std::mutex> hold(handle_lock_);
  return socket_ != platform::kNoSocket;
}

bool VQUdpSocket::Torn() const {
  std::lock_guard<std::mutex> hold(handle_lock_);
  return torn_;
}

void VQUdpSocket::TearAfterShortUnit() {
  std::lock_guard<std::mutex> hold(handle_lock_);
  if (closing_ || socket_ == platform::kNoSocket) return;
  platform::CloseSocket(socket_);
  socket_ = platform::kNoSocket;
  torn_ = true;
}

void VQUdpSocket::Install(int socket, uint32_t peerAddress, uint16_t peerPort) {
  std::lock_guard<std::mutex> serial(lock_);
  std::lock_guard<std::mutex> hold(handle_lock_);
  platform::CloseSocket(socket_);  // an Open on another thread may have come in between
  socket_ = socket;
  torn_ = false;
  peer_address_ = peerAddress;
  peer_port_ = peerPort;
}

int VQUdpSocket::Open(const char* host, int port) {
  Close();
  MediaTarget target;
  if (!ResolveMediaTarget(host, port, &target)) return -1;
  const int socket = platform::UdpOpen();
  if (socket == platform::kNoSocket) return -1;
  Install(socket, target.address, target.port);
  return 0;
}

int VQUdpSocket::Close() {
  {
    // Ends a send blocked on this socket at once; the descriptor stays ours until the
    // send has let go of lock_, so its number cannot be reused under it.
    std::lock_guard<std::mutex> hold(handle_lock_);
    torn_ = false;
    if (socket_ == platform::kNoSocket) return 0;
    closing_ = true;
    platform::ShutdownSocket(socket_);
  }
  std::lock_guard<std::mutex> serial(lock_);
  std::lock_guard<std::mutex> hold(handle_lock_);
  closing_ = false;
  const int socket = socket_;
  socket_ = platform::kNoSocket;
  return platform::CloseSocket(socket);
}

int VQUdpSocket::Send(const char* data, int len) {
  if (!data || len <= 0) return -1;
  std::lock_guard<std::mutex> serial(lock_);
  if (socket_ == platform::kNoSocket) return -1;
  return static_cast<int>(platform::UdpSendTo(socket_, data, static_cast<size_t>(len), peer_address_, peer_port_,
                                              kUdpSendLimitMs));
}

int VQUdpSocket::Receive(char* buf, int size, int* got) {
  if (!buf || size <= 0 || !got) return -1;
  std::lock_guard<std::mutex> serial(lock_);
  platform::UdpSender from;
  int error = -1;
  const long n = platform::UdpReceiveFrom(socket_, buf, static_cast<size_t>(size), kUdpReceiveWaitMs, &from, &error);
  if (n == platform::kNothingYet) return 0;
  if (n < 0) return error;
  peer_address_ = from.address;
  peer_port_ = from.port;
  *got = static_cast<int>(n);
  return 0;
}

VQTcpSocket::~VQTcpSocket() = default;

int VQTcpSocket::Open(const char* host, int port) {
  Close();
  MediaTarget target;
  if (!ResolveMediaTarget(host, port, &target)) return -1;
  const int socket = platform::TcpConnectWithin(target.address, target.port, kTcpConnectLimitMs);
  if (socket == platform::kNoSocket) return -1;
  Install(socket, target.address, target.port);
  return 0;
}

int VQTcpSocket::Send(const char* data, int len) {
  if (!data || len <= 0) return -1;
  std::lock_guard<std::mutex> serial(lock_);
  if (socket_ == platform::kNoSocket) return -1;
  const long sent = platform::SendWithin(socket_, data, static_cast<size_t>(len), kTcpSendLimitMs);
  if (sent == len) return len;
  TearAfterShortUnit();
  return sent > 0 ? static_cast<int>(sent) : -1;
}

int VQTcpSocket::Receive(char* buf, int size, int* got) {
  if (!buf || size <= 0 || !got) return -1;
  *got = 0;
  std::lock_guard<std::mutex> serial(lock_);
  const int ready = platform::WaitReadable(socket_, kTcpReceiveWaitMs);
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  const long n = platform::ReceiveSome(socket_, buf, static_cast<size_t>(size));
  if (n < 0) return -1;
  *got = static_cast<int>(n);
  return 0;
}
