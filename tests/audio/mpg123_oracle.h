// libmpg123 as an independent judge of where the frames of an MP3 file lie.
#pragma once

#include <mpg123.h>

#include <string>
#include <utility>
#include <vector>

namespace audio_test {

// (file offset, byte length) of every frame that libmpg123 finds, the LAME/Xing info
// frame counted as an ordinary frame, without resynchronising over junk.
inline std::vector<std::pair<long, long>> Mpg123Frames(const std::string& path) {
  std::vector<std::pair<long, long>> frames;
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return frames;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_NO_RESYNC | MPG123_QUIET, 0);
  if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
    int r;
    while ((r = mpg123_framebyframe_next(mh)) == MPG123_OK || r == MPG123_NEW_FORMAT) {
      unsigned long header = 0;
      unsigned char* body = nullptr;
      size_t bodyBytes = 0;
      if (mpg123_framedata(mh, &header, &body, &bodyBytes) != MPG123_OK) break;
      frames.push_back({static_cast<long>(mpg123_framepos(mh)), static_cast<long>(bodyBytes + 4)});
    }
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return frames;
}

}  // namespace audio_test
