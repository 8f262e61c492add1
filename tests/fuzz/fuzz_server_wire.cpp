// Raw bytes as they come from the server's socket: frame cutting (two lead bytes, a
// 4-byte length, the payload) and deciphering of hostile lengths and payloads, then the
// rest of the receive path.
//
// Input: byte 0 seeds the sizes of the receive steps; the rest is the wire. Checked
// besides the sanitizers: the text cut from the wire and the messages assembled from it
// do not depend on how the bytes were split into receive steps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_centre.h"

namespace {

constexpr size_t kMostPerStep = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string wire(reinterpret_cast<const char*>(data) + 1, size - 1);

  fuzz::FuzzCentre whole;
  fuzz::Sizes one(0);
  const bool wholeOk = whole.ReceiveAll(wire, one, wire.size() + 1);

  fuzz::FuzzCentre pieces;
  fuzz::Sizes sizes(data[0]);
  const bool piecesOk = pieces.ReceiveAll(wire, sizes, kMostPerStep);

  // A frame too long breaks the stream in both; before it, both cut the same text and
  // assemble the same messages.
  fuzz::Require(wholeOk == piecesOk);
  if (wholeOk) fuzz::Require(whole.text() == pieces.text() && whole.messages() == pieces.messages());
  return 0;
}
