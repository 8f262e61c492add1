// The FEC decoder on packets from anywhere.
//
// Input: a mode byte, then
// - even mode: raw packets, each a 2-byte big-endian length and that many bytes (the
//   last one takes what is left), every second one handed over as two halves of
//   size x 2; checked: each input returns 0 with an error text or the whole size, and
//   every delivery is P readable bytes at an offset that is a multiple of P;
// - odd mode: one group from the encoder: parameter bytes (g, P, m, k, w), a loss bit per
//   packet, and the bytes the sources are filled from; the decoder gets the group less its
//   losses, then the next group's first source. Checked besides: whatever is delivered is
//   the source at that offset, and every lost source is either rebuilt or counted lost.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "fuzz_check.h"
#include "media/fec_coder.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Deliveries {
  std::map<int64_t, Bytes> payloads;
  int payloadBytes = 0;  // P of the stream, once known
  int count = 0;
};

void Deliver(void* context, int64_t offset, const uint8_t* payload, int size) {
  auto* d = static_cast<Deliveries*>(context);
  fuzz::Require(size > 0 && offset >= 0 && offset % size == 0);
  fuzz::Require(d->payloadBytes == 0 || d->payloadBytes == size);
  fuzz::Touch(payload, static_cast<size_t>(size));
  d->payloads[offset].assign(payload, payload + size);
  ++d->count;
}

void Input(FecDecoder* decoder, const uint8_t* packet, int size, int count) {
  const int result = FecDecoderInput(packet, size, count, decoder);
  fuzz::Require(result == size * count || (result == 0 && FecDecoderError(decoder) != nullptr));
}

void RawPackets(const uint8_t* data, size_t size) {
  Deliveries deliveries;
  FecDecoder* decoder = FecDecoderCreate(&deliveries, &Deliver);
  for (int index = 0; size >= 2; ++index) {
    size_t length = static_cast<size_t>(data[0]) << 8 | data[1];
    data += 2;
    size -= 2;
    if (length > size) length = size;
    Bytes packet(data, data + length);  // its own allocation, so that a read past it shows
    if (index % 2 == 1 && length % 2 == 0)
      Input(decoder, packet.data(), static_cast<int>(length / 2), 2);
    else
      Input(decoder, packet.data(), static_cast<int>(length), 1);
    data += length;
    size -= length;
  }
  const FecDecoderCounts counts = FecDecoderGetCounts(decoder);
  fuzz::Require(counts.lost >= 0 && counts.delivered + counts.rebuilt == deliveries.count);
  FecDecoderFree(decoder);
}

void Record(const uint8_t* buffer, int size, int count, void* context) {
  static_cast<std::vector<Bytes>*>(context)->emplace_back(buffer, buffer + size * count);
}

uint8_t Take(const uint8_t*& data, size_t& size) {
  if (size == 0) return 0;
  --size;
  return *data++;
}

void EncodedGroup(const uint8_t* data, size_t size) {
  const int g = 1 + Take(data, size) % 16;
  const int P = 4 * g * (1 + Take(data, size) % 4);
  const int m = 1 + Take(data, size) % 24;
  const int k = 1 + Take(data, size) % 16;
  const int w = 1 + Take(data, size) % 48;
  std::vector<bool> dropped(m + k);
  for (int i = 0; i < m + k; i += 8) {
    const uint8_t bits = Take(data, size);
    for (int b = 0; b < 8 && i + b < m + k; ++b) dropped[i + b] = bits >> b & 1;
  }

  std::vector<Bytes> sent, sources;
  FecEncoder* encoder = FecEncoderCreate(&sent, &Record, nullptr, P, m, k, w, g, 0);
  fuzz::Require(encoder != nullptr);
  uint8_t fill = 0x5A;
  for (int s = 0; s <= m; ++s) {
    Bytes source(P);
    for (uint8_t& byte : source) byte = size ? Take(data, size) : (fill = static_cast<uint8_t>(fill * 73 + 1));
    FecEncodePacket(source.data(), encoder);
    sources.push_back(source);
  }
  FecEncoderFree(encoder);
  fuzz::Require(sent.size() == static_cast<size_t>(m + k + 1 + (m == 1 ? k : 0)));  // with m 1 the next group is whole too

  Deliveries deliveries;
  deliveries.payloadBytes = P;
  FecDecoder* decoder = FecDecoderCreate(&deliveries, &Deliver);
  int lostSources = 0;
  bool groupArrived = false;
  for (int seq = 0; seq <= m + k; ++seq) {
    if (seq < m + k && dropped[seq]) {
      lostSources += seq < m;
      continue;
    }
    groupArrived = groupArrived || seq < m + k;
    Input(decoder, sent[seq].data(), static_cast<int>(sent[seq].size()), 1);
  }
  for (const auto& delivery : deliveries.payloads) {
    const int64_t index = delivery.first / P;
    fuzz::Require(index <= m);  // group 0's sources, or group 1's first
    fuzz::Require(delivery.second == sources[static_cast<size_t>(index)]);
  }
  const FecDecoderCounts counts = FecDecoderGetCounts(decoder);
  fuzz::Require(counts.delivered == m - lostSources + 1);
  // A decoder whose first packet is of the next group counts every earlier packet lost.
  fuzz::Require(counts.rebuilt + counts.lost == (groupArrived ? lostSources : m + k));
  fuzz::Require(deliveries.count == counts.delivered + counts.rebuilt);
  FecDecoderFree(decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0)
    RawPackets(data + 1, size - 1);
  else
    EncodedGroup(data + 1, size - 1);
  return 0;
}
