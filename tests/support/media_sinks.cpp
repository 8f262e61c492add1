/*
 * Collects what media streams send to loopback sockets. Each sink's thread blocks until input or
 * the stop event arrives, stores the data under lock_ and notifies arrived_, on which the WaitFor
 * methods sleep; the getters return copies taken under the same lock. BareTcpListener has no
 * thread: the test accepts a connection and reads it with ReadUntilClosed.
 */
#include "support/media_sinks.h"

#include <chrono>

#include "platform/socket.h"
#include "platform/udp_socket.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr size_t kLargestDatagram = 65536;

}  // namespace

UdpSink::UdpSink() : UdpSink(kLoopback, 0) {}

UdpSink::UdpSink(uint32_t address, uint16_t port) : port_(port) {
  // port_ goes in as the wanted port and comes out as the bound one, so 0 becomes the port the
  // system chose.
  socket_ = platform::UdpBind(address, &port_);
  if (socket_ == platform::kNoSocket) port_ = 0;
  if (socket_ != platform::kNoSocket) thread_ = std::thread([this] { Collect(); });
}

UdpSink::~UdpSink() {
  // The order matters: the signal ends the endless wait, the join lets the thread finish, and only
  // then is the socket it uses closed. After a failed bind there is no thread to join.
  stop_.Signal();
  if (thread_.joinable()) thread_.join();
  platform::CloseSocket(socket_);
}

void UdpSink::Collect() {
  std::string buffer(kLargestDatagram, '\0');
  for (;;) {
    const platform::InputReady ready = platform::WaitForInput(socket_, stop_.Descriptor(), -1);
    if (ready.woken || ready.failed) return;
    platform::UdpSender from;
    const long n = platform::UdpReceiveFrom(socket_, &buffer[0], buffer.size(), 0, &from, nullptr);
    // A wake without a datagram just waits again. Zero is not an error here: an empty datagram is
    // stored and counted.
    if (n < 0) continue;
    std::lock_guard<std::mutex> hold(lock_);
    datagrams_.emplace_back(buffer.data(), static_cast<size_t>(n));
    last_sender_port_ = from.port;
    arrived_.notify_all();
  }
}

bool UdpSink::WaitForDatagrams(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> hold(lock_);
  // The condition is tested before sleeping, so datagrams that came before the call count too.
  return arrived_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return datagrams_.size() >= count; });
}

std::vector<std::string> UdpSink::Datagrams() const {
  std::lock_guard<std::mutex> hold(lock_);
  return datagrams_;
}

uint16_t UdpSink::LastSenderPort() const {
  std::lock_guard<std::mutex> hold(lock_);
  return last_sender_port_;
}

bool UdpSink::SendTo(uint16_t port, const std::string& bytes) const {
  return platform::UdpSendTo(socket_, bytes.data(), bytes.size(), kLoopback, port, 1000) ==
         static_cast<long>(bytes.size());
}

TcpSink::TcpSink() {
  listener_ = platform::TcpListenLoopback(&port_);
  if (listener_ == platform::kNoSocket) port_ = 0;
  else thread_ = std::thread([this] { Collect(); });
}

TcpSink::~TcpSink() {
  stop_.Signal();
  if (thread_.joinable()) thread_.join();
  platform::CloseSocket(listener_);
}

void TcpSink::Collect() {
  for (;;) {
    const platform::InputReady ready = platform::WaitForInput(listener_, stop_.Descriptor(), -1);
    if (ready.woken || ready.failed) return;
    const int connection = platform::AcceptConnection(listener_, 0);
    if (connection == platform::kNoSocket) continue;
    {
      // The lock is released before Drain, which takes the same mutex for each chunk and would
      // otherwise deadlock.
      std::lock_guard<std::mutex> hold(lock_);
      ++connections_;
    }
    // Connections are served one at a time: a second one stays queued and uncounted until the
    // first closes or fails.
    Drain(connection);
    platform::CloseSocket(connection);
  }
}

void TcpSink::Drain(int connection) {
  char buffer[65536];
  for (;;) {
    const platform::InputReady ready = platform::WaitForInput(connection, stop_.Descriptor(), -1);
    if (ready.woken || ready.failed) return;  // the stop stays signalled for Collect
    const long n = platform::ReceiveSome(connection, buffer, sizeof buffer);
    if (n <= 0) return;
    std::lock_guard<std::mutex> hold(lock_);
    bytes_.append(buffer, static_cast<size_t>(n));
    arrived_.notify_all();
  }
}

std::string ReadUntilClosed(int connection, int timeoutMs) {
  std::string bytes;
  char buffer[65536];
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    // The cast drops fractions, so 1 is added: with 0.4 ms left the wait is 1 ms rather than 0,
    // which would spin until the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
    if (platform::WaitReadable(connection, static_cast<int>(left)) <= 0) continue;
    const long n = platform::ReceiveSome(connection, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

bool TcpSink::WaitForBytes(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> hold(lock_);
  return arrived_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return bytes_.size() >= count; });
}

std::string TcpSink::Bytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  // The bytes of successive connections are joined with no mark between them.
  return bytes_;
}

int TcpSink::Connections() const {
  std::lock_guard<std::mutex> hold(lock_);
  return connections_;
}

BareTcpListener::BareTcpListener() {
  listener_ = platform::TcpListenLoopback(&port_);
  if (listener_ == platform::kNoSocket) port_ = 0;
}

BareTcpListener::~BareTcpListener() {
  for (int connection : accepted_) platform::CloseSocket(connection);
  platform::CloseSocket(listener_);
}

int BareTcpListener::Accept() {
  const int connection = platform::AcceptConnection(listener_, 5000);
  // The listener keeps ownership and closes the connection in its destructor, so the test must not
  // close it itself.
  if (connection != platform::kNoSocket) accepted_.push_back(connection);
  return connection;
}
