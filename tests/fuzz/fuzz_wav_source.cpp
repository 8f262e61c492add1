// A WAVE file from anywhere: the header and chunk reader, and the PCM source that codes
// its samples into ADPCM blocks.
//
// Input: the file.
#include <cstddef>
#include <cstdint>

#include "audio/qwl_wav_source.h"
#include "audio/wave_reader.h"
#include "fuzz_check.h"
#include "fuzz_temp_file.h"

namespace {

constexpr int kReserve = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::TempFile file("mc_fuzz_wav_");
  const char* path = file.Write(data, size);

  CWaveReader reader;
  fuzz::g_sink = fuzz::g_sink + (reader.ReadHeader(path) ? 1u : 0u);
  if (reader.LoadFile(path)) {
    fuzz::Require(reader.dataBytes() >= 0 && static_cast<size_t>(reader.dataBytes()) <= size);
    if (reader.HasData()) fuzz::Touch(reader.data(), static_cast<size_t>(reader.dataBytes()));
  }

  QWLWavSource source;
  char** frameData = nullptr;
  int* frameLength = nullptr;
  if (source.Open(path, kReserve, &frameData, &frameLength) != 0) return 0;
  for (size_t frames = 0; source.ReadFrame() >= 0; ++frames) {
    fuzz::Require(frames < size && *frameLength == kReserve + kImaAdpcmBlockBytes);
    fuzz::Touch(*frameData + kReserve, kImaAdpcmBlockBytes);
  }
  return 0;
}
