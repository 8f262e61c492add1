// A forward-error-correction (erasure) coder for UDP media: after every group of m
// source packets the encoder sends k repair packets computed over GF(2^g); the decoder
// rebuilds lost source packets of a group from what arrived.
//
// On the wire every packet is a 12-byte header of three 32-bit words in network byte
// order (k | w << 17 | g << 26; the packet's sequence number; m) and P payload bytes.
#pragma once

#include <cstdint>

struct FecEncoder;
struct FecDecoder;

constexpr int kFecHeaderBytes = 12;

// Called with the send buffer (header and payload), P + 12 and 1.
using FecSendCallback = void (*)(const uint8_t* buffer, int size, int count, void* context);
// Called with the place of the source packet in the sender's stream of source packets
// ((group x m + index) x P bytes) and its P payload bytes.
using FecDeliverCallback = void (*)(void* context, int64_t offset, const uint8_t* payload, int size);

// A new encoder, or null with *error (when error is not null) set to the reason.
FecEncoder* FecEncoderCreate(void* context, FecSendCallback send, const char** error, int P, int m, int k, int w,
                             int g, int rate);
// The same checks, then the new parameters: the rows start again from zero when k or P
// change, and the header carries the new values; 0, or -1 with *error set.
int FecEncoderSetParams(FecEncoder* encoder, const char** error, int P, int m, int k, int w, int g, int rate);
// Encodes and sends one P-byte source packet, then the group's repairs after its m-th.
void FecEncodePacket(const uint8_t* packet, FecEncoder* encoder);
void FecEncoderFree(FecEncoder* encoder);

FecDecoder* FecDecoderCreate(void* context, FecDeliverCallback deliver);
// One received packet of size x count bytes; returns size x count, or 0 when refused
// (the reason in FecDecoderError). The decoder takes groups of at most 4,096 packets
// (m + k) with at most 256 repairs ("FEC : group too large" otherwise) and rebuilds at
// most 64 lost sources of a group (more are counted lost), so that what one packet costs
// stays proportional to its size.
int FecDecoderInput(const uint8_t* packet, int size, int count, FecDecoder* decoder);
void FecDecoderFree(FecDecoder* decoder);

struct FecDecoderCounts {
  int lost;       // source packets given up
  int delivered;  // source packets passed on as received
  int rebuilt;    // source packets rebuilt from repair packets
};
FecDecoderCounts FecDecoderGetCounts(const FecDecoder* decoder);
// Null, or the reason of the last refusal.
const char* FecDecoderError(const FecDecoder* decoder);
