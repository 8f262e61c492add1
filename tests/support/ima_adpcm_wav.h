// An IMA ADPCM WAVE file (format 0x11, mono) around whole 256-byte blocks, for an outside
// decoder (sox) to read what the library coded.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/ima_adpcm.h"

inline std::vector<uint8_t> ImaAdpcmWavFile(const std::vector<uint8_t>& blocks, uint32_t rate) {
  std::vector<uint8_t> b;
  auto le = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto text = [&b](const char* s) {
    while (*s) b.push_back(static_cast<uint8_t>(*s++));
  };
  const uint32_t whole = static_cast<uint32_t>(blocks.size() / kImaAdpcmBlockBytes);
  const uint32_t dataBytes = whole * kImaAdpcmBlockBytes;
  text("RIFF");
  le(4 + (8 + 20) + (8 + 4) + 8 + dataBytes, 4);
  text("WAVEfmt ");
  le(20, 4);
  le(0x11, 2);                                                  // IMA ADPCM
  le(1, 2);                                                     // mono
  le(rate, 4);
  le(rate * kImaAdpcmBlockBytes / kImaAdpcmBlockSamples, 4);    // bytes per second
  le(kImaAdpcmBlockBytes, 2);                                   // block align
  le(4, 2);                                                     // bits per sample
  le(2, 2);                                                     // extra bytes
  le(kImaAdpcmBlockSamples, 2);                                 // samples per block
  text("fact");
  le(4, 4);
  le(whole * kImaAdpcmBlockSamples, 4);
  text("data");
  le(dataBytes, 4);
  b.insert(b.end(), blocks.begin(), blocks.begin() + dataBytes);
  return b;
}
