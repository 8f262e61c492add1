#include "media/client_fec.h"

#include <cstring>

#include "platform/socket.h"
#include "platform/udp_socket.h"

namespace {

constexpr int kSpread = 40;      // w: every source unit feeds all 15 repair rows
constexpr int kFieldBits = 4;    // g: GF(16)
constexpr int kRepairCount = 15;
// A datagram waits this long at most for room in the socket's small send buffer.
constexpr int kSendTimeoutMs = 100;

}  // namespace

VQClientFec::VQClientFec() : socket_(platform::UdpOpen()) {
  decoder_ = FecDecoderCreate(this, &VQClientFec::OnDeliver);
}

VQClientFec::~VQClientFec() {
  FecEncoderFree(encoder_);
  FecDecoderFree(decoder_);
  platform::CloseSocket(socket_);
}

void VQClientFec::SetDestination(const MediaTarget& target) {
  std::lock_guard<std::mutex> hold(lock_);
  destination_ = target;
}

FecEncoder* VQClientFec::CreateEncoder() {
  return FecEncoderCreate(this, &VQClientFec::OnPacket, nullptr, packetSize_, sourceCount_, repairCount_, kSpread,
                          kFieldBits, 0);
}

void VQClientFec::Reset(uint16_t packetSize) {
  std::lock_guard<std::mutex> hold(lock_);
  packetCounter_ = 0;
  unitCounter_ = 0;
  packetsSinceCreation_ = 0;
  sourceCount_ = 20;
  repairCount_ = kRepairCount;
  packetSize_ = packetSize;
  FecEncoderFree(encoder_);
  encoder_ = CreateEncoder();
}

int VQClientFec::Send(const char* data, int len) {
  if (len < 0 || len > kMaxUnitData || (!data && len > 0)) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  if (!encoder_ || packetSize_ != kUnitBytes) return 0;
  std::memset(unit_, 0, sizeof unit_);
  const int32_t length = len;
  std::memcpy(unit_, &length, sizeof length);
  if (len > 0) std::memcpy(unit_ + sizeof length, data, static_cast<size_t>(len));
  FecEncodePacket(unit_, encoder_);
  if (++unitCounter_ % sourceCount_ == 0) {
    FecEncoderFree(encoder_);
    encoder_ = CreateEncoder();
    packetsSinceCreation_ = 0;
  }
  return 1;
}

int VQClientFec::Receive(const uint8_t* packet, int size) {
  if (!packet || size <= 0) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  return decoder_ ? FecDecoderInput(packet, size, 1, decoder_) : 0;
}

int VQClientFec::PacketSize() const {
  std::lock_guard<std::mutex> hold(lock_);
  return packetSize_;
}

int VQClientFec::RepairCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return repairCount_;
}

void VQClientFec::OnPacket(const uint8_t* buffer, int size, int count, void* context) {
  auto* self = static_cast<VQClientFec*>(context);
  const int64_t bytes = static_cast<int64_t>(size) * count;
  const int32_t number = ++self->packetCounter_;
  ++self->packetsSinceCreation_;
  if (!buffer || bytes < 0 || bytes > kPacketBufferBytes - static_cast<int64_t>(sizeof number)) return;
  uint8_t datagram[kPacketBufferBytes];
  std::memcpy(datagram, &number, sizeof number);
  std::memcpy(datagram + sizeof number, buffer, static_cast<size_t>(bytes));
  self->SendDatagram(datagram, static_cast<int>(bytes) + static_cast<int>(sizeof number));
}

void VQClientFec::OnDeliver(void* context, int64_t /*offset*/, const uint8_t* unit, int size) {
  auto* self = static_cast<VQClientFec*>(context);
  int32_t length = 0;
  if (!unit || size < static_cast<int>(sizeof length)) return;
  std::memcpy(&length, unit, sizeof length);
  // The length comes from the network: only what lies behind it inside the unit goes.
  if (length < 0 || length > size - static_cast<int>(sizeof length)) return;
  self->SendDatagram(unit + sizeof length, length);
}

void VQClientFec::SendDatagram(const uint8_t* data, int len) {
  if (destination_.address == 0) return;
  platform::UdpSendTo(socket_, data, static_cast<size_t>(len), destination_.address, destination_.port,
                      kSendTimeoutMs);
}
