#include "media/live_session.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "media/media_socket.h"
#include "media/media_target.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/udp_socket.h"

namespace {

// The server keeps the NAT binding of a live stream open while it hears from us.
constexpr uint64_t kKeepAliveIntervalMs = 5000;
constexpr char kKeepAliveText[] = "nat_open";
constexpr int32_t kKeepAliveWord = 0;
constexpr size_t kReceiveBufferBytes = 65536;

// "nat_open" and the word: 12 bytes.
std::string KeepAliveDatagram() {
  std::string datagram(kKeepAliveText, sizeof kKeepAliveText - 1);
  datagram.append(reinterpret_cast<const char*>(&kKeepAliveWord), sizeof kKeepAliveWord);  // host byte order
  return datagram;
}

}  // namespace

VQLiveSession::VQLiveSession(VQLiveAudioSink* owner) : owner_(owner) {}

VQLiveSession::~VQLiveSession() { VQLiveSession::Stop(); }

void VQLiveSession::SetTarget(const char* host, int port, int sampleRate) {
  const size_t length = host ? strnlen(host, sizeof host_ - 1) : 0;
  if (length) std::memcpy(host_, host, length);
  host_[length] = '\0';
  port_ = port;
  sample_rate_ = sampleRate;
}

int VQLiveSession::Start() {
  std::lock_guard<std::mutex> hold(thread_lock_);
  if (thread_.joinable()) return -1;
  MediaTarget target;
  if (!ResolveMediaTarget(host_, port_, &target)) return -1;
  const int socket = platform::UdpOpen();
  if (socket == platform::kNoSocket) return -1;
  stop_ = false;
  wake_.Clear();
  try {
    thread_ = std::thread(&VQLiveSession::ReceiveLoop, this, socket, target.address, target.port);
  } catch (const std::system_error&) {
    platform::CloseSocket(socket);
    return -1;
  }
  return 0;
}

int VQLiveSession::Stop() {
  stop_ = true;
  wake_.Signal();
  std::lock_guard<std::mutex> hold(thread_lock_);
  // From the receive thread itself (the owner stopping in OnLiveAudio) the loop ends when
  // the call returns; the destructor joins it.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  return 0;
}

void VQLiveSession::ReceiveLoop(int socket, uint32_t address, uint16_t port) {
  platform::ClockMoveSubscription clockMoved([this] { wake_.Signal(); });
  const std::string keepAlive = KeepAliveDatagram();
  std::vector<char> buffer(kReceiveBufferBytes);
  uint32_t peer = address;
  uint64_t nextKeepAlive = platform::MonotonicMs();
  while (!stop_) {
    const uint64_t now = platform::MonotonicMs();
    if (now >= nextKeepAlive) {
      platform::UdpSendTo(socket, keepAlive.data(), keepAlive.size(), peer, port, 0);  // a lost one is sent again later
      nextKeepAlive = now + kKeepAliveIntervalMs;
    }
    const uint64_t untilKeepAlive = std::min(nextKeepAlive - now, kKeepAliveIntervalMs);
    const platform::InputReady ready =
        platform::WaitForInput(socket, wake_.Descriptor(), static_cast<int>(untilKeepAlive));
    if (ready.woken) wake_.Clear();
    if (ready.failed) break;
    if (!ready.socket) continue;
    platform::UdpSender from;
    long n;
    while (!stop_ && (n = platform::UdpReceiveFrom(socket, buffer.data(), buffer.size(), 0, &from, nullptr)) >= 0) {
      if (from.port != port) continue;  // not the server's stream
      peer = from.address;
      // The server's datagrams carry a header as long as the one in front of ours.
      if (n > kUploadHeaderBytes && owner_) owner_->OnLiveAudio(buffer.data() + kUploadHeaderBytes, static_cast<int>(n) - kUploadHeaderBytes);
    }
  }
  platform::CloseSocket(socket);
}
