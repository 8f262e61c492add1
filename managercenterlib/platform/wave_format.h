// The description of a PCM or float audio stream that the capture devices and the
// capture sources exchange: the fields of a wave format, with the sub-format of an
// extensible one.
#pragma once

#include <cstdint>

namespace platform {

enum WaveFormatTag : uint16_t {
  kWaveFormatPcm = 1,
  kWaveFormatIeeeFloat = 3,
  kWaveFormatExtensible = 0xFFFE,
};

// What an extensible format really carries.
enum class WaveSubFormat : uint8_t { kNone, kPcm, kIeeeFloat, kOther };

struct WaveFormat {
  uint16_t formatTag = kWaveFormatPcm;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;  // bytes of one frame (every channel's sample)
  uint16_t bitsPerSample = 0;
  uint16_t cbSize = 0;
  uint16_t validBitsPerSample = 0;  // extensible formats only
  WaveSubFormat subFormat = WaveSubFormat::kNone;
};

// 16-bit PCM of `channels` channels at `rate` samples per second.
inline WaveFormat Pcm16Format(int rate, int channels) {
  WaveFormat f;
  f.formatTag = kWaveFormatPcm;
  f.channels = static_cast<uint16_t>(channels);
  f.samplesPerSec = static_cast<uint32_t>(rate);
  f.blockAlign = static_cast<uint16_t>(channels * 2);
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  f.bitsPerSample = 16;
  return f;
}

}  // namespace platform
