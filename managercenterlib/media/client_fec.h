// The client task's erasure-coded UDP channel: units of up to 1,115 bytes (a 4-byte
// length in host byte order, the bytes, zeros up to 1,120) go through the FEC encoder,
// and every packet it makes leaves as one datagram from a UDP socket of this object to
// the file stream's address: a 4-byte running number (host byte order, the first packet
// carries 1), then the coder's header and payload. Received packets go through the
// decoder; each source unit it passes on leaves as the bytes its length names.
//
// The encoder is made again after every group of m units, so each group starts from
// sequence number 0 with zeroed rows. Nothing in the library feeds either side yet.
//
// Thread-safe: one lock guards everything, and the coder's callbacks run inside it.
#pragma once

#include <cstdint>
#include <mutex>

#include "media/fec_coder.h"
#include "media/media_target.h"

class VQClientFec {
 public:
  static constexpr int kUnitBytes = 1120;
  static constexpr int kMaxUnitData = kUnitBytes - 5;  // 1,115
  static constexpr int kPacketBufferBytes = 2048;

  VQClientFec();
  ~VQClientFec();
  VQClientFec(const VQClientFec&) = delete;
  VQClientFec& operator=(const VQClientFec&) = delete;

  // Where the packets go; a zero address sends nothing.
  void SetDestination(const MediaTarget& target);
  // Zeroes the counters and makes a new encoder for packets of `packetSize` bytes.
  void Reset(uint16_t packetSize);
  // One unit through the encoder: 1, or 0 when refused (more than 1,115 bytes, or no
  // encoder for 1,120-byte packets yet).
  int Send(const char* data, int len);
  // One received packet of `size` bytes into the decoder: what the decoder returns.
  int Receive(const uint8_t* packet, int size);

  int PacketSize() const;
  int RepairCount() const;

 private:
  static void OnPacket(const uint8_t* buffer, int size, int count, void* context);
  static void OnDeliver(void* context, int64_t offset, const uint8_t* unit, int size);
  FecEncoder* CreateEncoder();
  void SendDatagram(const uint8_t* data, int len);  // lock held

  mutable std::mutex lock_;
  int socket_;
  MediaTarget destination_;
  FecEncoder* encoder_ = nullptr;
  FecDecoder* decoder_ = nullptr;
  uint8_t unit_[kUnitBytes] = {};
  int sourceCount_ = 20;
  int packetSize_ = 1600;
  int repairCount_ = 10;
  int packetCounter_ = 0;
  int unitCounter_ = 0;
  int packetsSinceCreation_ = 0;
};
