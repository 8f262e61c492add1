#include "audio/mp3_encoder.h"

#include <lame/lame.h>

Mp3Encoder::~Mp3Encoder() {
  if (gf_) lame_close(gf_);
}

bool Mp3Encoder::Init(const Mp3EncoderSettings& settings) {
  if (gf_) return true;
  lame_global_flags* gf = lame_init();
  if (!gf) return false;
  lame_set_in_samplerate(gf, settings.inSampleRate);
  lame_set_quality(gf, settings.quality);
  lame_set_mode(gf, static_cast<MPEG_mode>(settings.mode));
  lame_set_brate(gf, settings.bitrateKbps);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return false;
  }
  gf_ = gf;
  return true;
}

int Mp3Encoder::Encode(const short* left, const short* right, int count, uint8_t* out, int outSize) {
  if (!gf_) return -1;
  return lame_encode_buffer(gf_, left, right, count, out, outSize);
}
