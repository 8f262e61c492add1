// The text the server sends, through the whole receive path of a manage centre.
//
// Input: byte 0 seeds the sizes of the frames and of the receive steps; the rest is the
// text of the stream. The harness cuts the text into frames and enciphers each payload
// as the server does, so that mutations act on the text and not on the cipher's output.
//
// Checked besides the sanitizers: the deciphered text is the text sent (each frame's
// text ends at its first NUL), and the messages dispatched are that text from its start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_centre.h"
#include "net/frame_format.h"

namespace {

constexpr size_t kMostPerFrame = 700;
constexpr size_t kMostPerStep = 1500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::Sizes sizes(data[0]);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  fuzz::FuzzCentre centre;
  std::string wire;
  std::string expected;  // what deciphering must give back
  for (size_t at = 0; at < text.size();) {
    const size_t n = std::min(sizes.Next(kMostPerFrame), text.size() - at);
    const std::string payload = text.substr(at, n);
    expected += payload.substr(0, payload.find('\0'));
    const size_t start = wire.size();
    wire.resize(start + vqframe::kServerHeaderSize + n);
    auto* frame = reinterpret_cast<unsigned char*>(&wire[start]);
    frame[0] = 0x51, frame[1] = 0x57;  // the lead bytes mean nothing to the library
    vqframe::PutLength(frame + 2, static_cast<uint32_t>(n));
    centre.Encode(payload.data(), &wire[start + vqframe::kServerHeaderSize], n);
    at += n;
  }

  if (centre.ReceiveAll(wire, sizes, kMostPerStep)) fuzz::Require(centre.text() == expected);
  const std::string& messages = centre.messages();
  fuzz::Require(centre.text().compare(0, messages.size(), messages) == 0);
  return 0;
}
