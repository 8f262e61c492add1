// Helpers of the audio tests: unique temporary folders, files, external commands and
// hand-made MP3 and WAV fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace audio_test {

using Bytes = std::vector<uint8_t>;

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 rng(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("mc_audio_" + std::to_string(rng()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Whether `name` can be run; the tests that need it fail with a clear message otherwise.
inline bool HaveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_COMMAND(name)                                                                  \
  do {                                                                                         \
    if (!audio_test::HaveCommand(name))                                                        \
      FAIL() << "the '" << (name) << "' command is missing; scripts/deps installs it";        \
  } while (0)

inline int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

inline void PutLe16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void PutLe32(Bytes& b, uint32_t v) {
  PutLe16(b, v & 0xFFFF);
  PutLe16(b, v >> 16);
}
inline void PutText(Bytes& b, const char* s) {
  while (*s) b.push_back(static_cast<uint8_t>(*s++));
}

// An ID3v2.3 tag of `bodyBytes` zero bytes (with a footer when asked).
inline Bytes Id3v2Tag(uint32_t bodyBytes, bool footer = false) {
  Bytes b = {'I', 'D', '3', 3, 0, static_cast<uint8_t>(footer ? 0x10 : 0)};
  for (int shift = 21; shift >= 0; shift -= 7) b.push_back((bodyBytes >> shift) & 0x7F);
  b.resize(b.size() + bodyBytes, 0);
  if (footer) {
    Bytes foot(b.begin(), b.begin() + 10);
    foot[0] = '3', foot[1] = 'D', foot[2] = 'I';
    b.insert(b.end(), foot.begin(), foot.end());
  }
  return b;
}

// The 128-byte tag that may close an MP3 file.
inline Bytes Id3v1Tag() {
  Bytes b(128, ' ');
  b[0] = 'T', b[1] = 'A', b[2] = 'G';
  return b;
}

// One frame: the 4 header bytes and `frameBytes - 4` bytes of a pattern that tells frames apart.
inline Bytes Frame(uint32_t header, int frameBytes, int serial) {
  Bytes b = {static_cast<uint8_t>(header >> 24), static_cast<uint8_t>(header >> 16),
             static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header)};
  for (int i = 4; i < frameBytes; ++i) b.push_back(static_cast<uint8_t>(serial * 31 + i));
  return b;
}

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

// A canonical 44-byte-header PCM WAVE file of 16-bit mono samples; `formatExtra` adds
// a cbSize field and that many bytes to the format chunk.
inline Bytes PcmWav(const std::vector<int16_t>& samples, uint32_t rate, int formatExtra = -1) {
  Bytes b;
  const uint32_t fmtBytes = formatExtra < 0 ? 16 : 18 + formatExtra;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  PutText(b, "RIFF");
  PutLe32(b, 4 + 8 + fmtBytes + 8 + dataBytes);
  PutText(b, "WAVEfmt ");
  PutLe32(b, fmtBytes);
  PutLe16(b, 1);
  PutLe16(b, 1);
  PutLe32(b, rate);
  PutLe32(b, rate * 2);
  PutLe16(b, 2);
  PutLe16(b, 16);
  if (formatExtra >= 0) {
    PutLe16(b, static_cast<uint32_t>(formatExtra));
    b.resize(b.size() + formatExtra, 0);
  }
  PutText(b, "data");
  PutLe32(b, dataBytes);
  for (int16_t s : samples) PutLe16(b, static_cast<uint16_t>(s));
  return b;
}

// `count` samples of a sine of `hz` at `amplitude`, sampled at `rate`.
inline std::vector<int16_t> Sine(int count, double hz, double amplitude, int rate) {
  std::vector<int16_t> s(count);
  for (int i = 0; i < count; ++i)
    s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return s;
}

}  // namespace audio_test
