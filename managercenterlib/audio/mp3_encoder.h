// LAME behind a small owner: the fixed settings of the MP3 loopback source and one
// encoder made from them.
#pragma once

#include <cstdint>

struct lame_global_struct;

struct Mp3EncoderSettings {
  int inSampleRate = 44100;
  int mode = 3;          // mono
  int bitrateKbps = 192;
  int quality = 4;       // the algorithm's quality, 0 (best) to 9
  int samplesPerCall = 480;
  // Room for what one call may give: 1.25 x samples + 7,200 bytes, the encoder's own
  // bound, rounded up.
  int outputBytes = 8160;
};

class Mp3Encoder {
 public:
  Mp3Encoder() = default;
  ~Mp3Encoder();
  Mp3Encoder(const Mp3Encoder&) = delete;
  Mp3Encoder& operator=(const Mp3Encoder&) = delete;

  // Creates the encoder with `settings`; false when LAME refuses them.
  bool Init(const Mp3EncoderSettings& settings);
  bool ready() const { return gf_ != nullptr; }
  // Encodes `count` samples of each channel; the bytes written to `out` (possibly 0),
  // negative on failure.
  int Encode(const short* left, const short* right, int count, uint8_t* out, int outSize);

 private:
  lame_global_struct* gf_ = nullptr;
};
