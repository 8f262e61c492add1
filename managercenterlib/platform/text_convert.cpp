#include "platform/text_convert.h"

#include <iconv.h>

namespace platform {

int ConvertText(const char* from, const char* to, const char* in, int inLen, char* out, int outLen) {
  if (!from || !to || !in || !out || inLen < 0 || outLen < 1) return -1;
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return -1;
  char* source = const_cast<char*>(in);  // iconv's interface; the input is not written
  size_t sourceLeft = static_cast<size_t>(inLen);
  char* target = out;
  size_t targetLeft = static_cast<size_t>(outLen) - 1;  // room for the NUL
  bool ok = iconv(converter, &source, &sourceLeft, &target, &targetLeft) != static_cast<size_t>(-1);
  // A stateful target set ends in its initial shift state.
  ok = ok && iconv(converter, nullptr, nullptr, &target, &targetLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  if (!ok || sourceLeft != 0) {
    out[0] = '\0';
    return -1;
  }
  *target = '\0';
  return 0;
}

}  // namespace platform
