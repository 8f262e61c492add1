#include "audio/mix_format.h"

bool CoerceMixFormatToPcm16(platform::WaveFormat* format) {
  if (!format) return false;
  if (format->formatTag == platform::kWaveFormatIeeeFloat) {
    format->formatTag = platform::kWaveFormatPcm;
  } else if (format->formatTag == platform::kWaveFormatExtensible &&
             format->subFormat == platform::WaveSubFormat::kIeeeFloat) {
    format->subFormat = platform::WaveSubFormat::kPcm;
    format->validBitsPerSample = 16;
  } else {
    return false;
  }
  format->bitsPerSample = 16;
  format->blockAlign = static_cast<uint16_t>(format->channels * 2);
  format->avgBytesPerSec = format->blockAlign * format->samplesPerSec;
  return true;
}
