// What one received packet costs the FEC decoder, for the stream the library's encoder
// makes and for packets a hostile peer can choose: the largest groups the header can
// name, each packet ending a group, losses that leave the most to rebuild. Prints the
// time per packet and per received byte; passes or fails nothing.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "media/fec_coder.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

Bytes Packet(uint32_t k, uint32_t w, uint32_t g, uint32_t seq, uint32_t m, int payload, std::mt19937& random) {
  Bytes packet(static_cast<size_t>(kFecHeaderBytes + payload));
  PutWord(packet.data(), k | w << 17 | g << 26);
  PutWord(packet.data() + 4, seq);
  PutWord(packet.data() + 8, m);
  for (size_t i = kFecHeaderBytes; i < packet.size(); ++i) packet[i] = static_cast<uint8_t>(random());
  return packet;
}

void Record(const uint8_t* buffer, int size, int count, void* context) {
  static_cast<std::vector<Bytes>*>(context)->emplace_back(buffer, buffer + size * count);
}

volatile int64_t g_sink = 0;
void Deliver(void*, int64_t offset, const uint8_t* payload, int) { g_sink = g_sink + offset + payload[0]; }

// Feeds the packets (skipping those `drop` names) to a new decoder; prints the figures.
void Run(const char* name, const std::vector<Bytes>& packets, const std::vector<bool>& drop) {
  FecDecoder* decoder = FecDecoderCreate(nullptr, &Deliver);
  size_t fed = 0, bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < packets.size(); ++i) {
    if (!drop.empty() && drop[i]) continue;
    FecDecoderInput(packets[i].data(), static_cast<int>(packets[i].size()), 1, decoder);
    ++fed;
    bytes += packets[i].size();
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  const FecDecoderCounts counts = FecDecoderGetCounts(decoder);
  const char* error = FecDecoderError(decoder);
  std::printf("%-58s %8zu packets %10.2f us/packet %9.1f MB/s  delivered %d rebuilt %d lost %d%s%s\n", name, fed,
              us / static_cast<double>(fed), static_cast<double>(bytes) / us, counts.delivered, counts.rebuilt,
              counts.lost, error ? "  refused: " : "", error ? error : "");
  FecDecoderFree(decoder);
}

}  // namespace

int main() {
  std::mt19937 random(1);

  // The library's parameters: 1,120-byte units, 20 sources and 15 repairs a group, 3 of
  // every group's sources lost.
  {
    std::vector<Bytes> sent;
    FecEncoder* encoder = FecEncoderCreate(&sent, &Record, nullptr, 1120, 20, 15, 40, 4, 0);
    Bytes unit(1120);
    for (int i = 0; i < 20 * 500; ++i) {
      for (uint8_t& b : unit) b = static_cast<uint8_t>(random());
      FecEncodePacket(unit.data(), encoder);
    }
    FecEncoderFree(encoder);
    Run("in use (P 1120, m 20, k 15), nothing lost", sent, {});
    std::vector<bool> drop(sent.size(), false);
    for (size_t i = 0; i < sent.size(); ++i) drop[i] = i % 35 == 2 || i % 35 == 9 || i % 35 == 17;
    Run("in use, 3 sources of each group lost", sent, drop);
  }

  // m 1, so that every packet starts a group of its own and ends the one before: k
  // 131,071 rows of 512 bytes (64 MiB); the largest groups the decoder takes (k up to
  // 256, m + k up to 4,096) with 256 rows of 262,144 bytes (64 MiB); the widest spread.
  struct GroupPerPacket {
    const char* name;
    uint32_t k, w, packets;
    int P;
  };
  const GroupPerPacket groupPerPacket[] = {
      {"hostile: k 131071, w 1, P 512, m 1, a group per packet", 131071, 1, 200, 512},
      {"hostile: k 131071, w 511, P 512, m 1, a group per packet", 131071, 511, 200, 512},
      {"hostile: k 256, w 1, P 262144, m 1, a group per packet", 256, 1, 50, 262144},
      {"hostile: k 256, w 511, P 512, m 1, a group per packet", 256, 511, 200, 512},
  };
  for (const GroupPerPacket& c : groupPerPacket) {
    std::vector<Bytes> packets;
    for (uint32_t i = 0; i < c.packets; ++i) packets.push_back(Packet(c.k, c.w, 4, i * (c.k + 1), 1, c.P, random));
    Run(c.name, packets, {});
  }

  // Wide systems: every repair arrives, the sources named are lost.
  for (uint32_t lostSources : {64u, 256u}) {
    std::vector<Bytes> packets;
    const uint32_t m = 3840, k = 256;
    for (uint32_t s = lostSources; s < m; ++s) packets.push_back(Packet(k, 511, 8, s, m, 512, random));
    for (uint32_t e = 0; e < k; ++e) packets.push_back(Packet(k, 511, 8, m + e, m, 512, random));
    packets.push_back(Packet(k, 511, 8, m + k, m, 512, random));
    const std::string name = "hostile: m 3840, k 256, " + std::to_string(lostSources) + " sources lost, P 512";
    Run(name.c_str(), packets, {});
  }
  return 0;
}
