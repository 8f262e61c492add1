// Speed of the audio core: IMA ADPCM encode and decode in samples per second (with
// sox decoding the same blocks beside them), and the frame walk of a one-hour MP3
// file in frames per second. Prints figures; passes or fails nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/ima_adpcm.h"
#include "audio/mpa_frame_walker.h"
#include "audio/qwl_file_source.h"
#include "platform/clock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlocks = 20000;  // 10.1 M samples, 631 s at 16 kHz
constexpr int kRuns = 5;
constexpr int kHourFrames = 137816;  // 3,600 s of 26,122 us frames

double Seconds(int64_t us) { return static_cast<double>(us) / 1e6; }

template <typename F>
double BestSeconds(F&& f) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const int64_t t0 = platform::MonotonicUs();
    f();
    best = std::min(best, Seconds(platform::MonotonicUs() - t0));
  }
  return best;
}

void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ImaWav(const std::vector<ImaAdpcmBlock>& blocks) {
  const uint32_t data = static_cast<uint32_t>(blocks.size() * 256);
  std::string b = "RIFF";
  PutLe(b, 4 + 28 + 12 + 8 + data, 4);
  b += "WAVEfmt ";
  PutLe(b, 20, 4), PutLe(b, 0x11, 2), PutLe(b, 1, 2), PutLe(b, 16000, 4), PutLe(b, 16000 * 256 / 505, 4);
  PutLe(b, 256, 2), PutLe(b, 4, 2), PutLe(b, 2, 2), PutLe(b, 505, 2);
  b += "fact", PutLe(b, 4, 4), PutLe(b, static_cast<uint32_t>(blocks.size() * 505), 4);
  b += "data", PutLe(b, data, 4);
  for (const ImaAdpcmBlock& k : blocks) b.append(reinterpret_cast<const char*>(k.bytes), 256);
  return b;
}

// One hour of 128 kbit/s 44.1 kHz frames (417 and 418 bytes as an encoder pads them)
// between an ID3v2 tag and a trailing 128-byte tag.
std::string HourOfMp3() {
  std::string b = "ID3";
  b += std::string{'\3', '\0', '\0', '\0', '\0', '\0', '\x5d'};
  b.append(93, '\0');
  // 144 x 128,000 / 44,100 = 417 bytes and a remainder; a frame is padded whenever the remainders add up to a byte.
  int remainder = 0;
  for (int i = 0; i < kHourFrames; ++i) {
    remainder += 144 * 128000 % 44100;
    const bool pad = remainder >= 44100;
    if (pad) remainder -= 44100;
    std::string f = {'\xFF', '\xFB', pad ? '\x92' : '\x90', '\xC4'};
    f.resize(pad ? 418 : 417, static_cast<char>(i));
    b += f;
  }
  b += "TAG";
  b.append(125, ' ');
  return b;
}

}  // namespace

int main() {
  std::mt19937_64 rng(std::random_device{}());
  const fs::path dir = fs::temp_directory_path() / ("mc_audio_bench_" + std::to_string(rng()));
  fs::create_directory(dir);

  // A 16 kHz signal of speech-like level: two tones and some noise.
  std::vector<short> pcm(static_cast<size_t>(kBlocks) * 505);
  std::uniform_int_distribution<int> noise(-800, 800);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<short>(7000 * std::sin(i * 0.19) + 3000 * std::sin(i * 0.031) + noise(rng));
  std::vector<ImaAdpcmBlock> blocks(kBlocks);
  std::vector<short> decoded(pcm.size());

  const double enc = BestSeconds([&] {
    ImaAdpcmState state{};
    for (int i = 0; i < kBlocks; ++i) ImaAdpcmEncodeBlock(&pcm[static_cast<size_t>(i) * 505], &blocks[i], &state);
  });
  const double dec = BestSeconds([&] {
    for (int i = 0; i < kBlocks; ++i) ImaAdpcmDecodeBlock(&blocks[i], &decoded[static_cast<size_t>(i) * 505]);
  });
  const double samples = static_cast<double>(pcm.size());
  std::printf("ADPCM encode: %.1f M samples/s (%d blocks, best of %d)\n", samples / enc / 1e6, kBlocks, kRuns);
  std::printf("ADPCM decode: %.1f M samples/s\n", samples / dec / 1e6);

  WriteFile(dir / "ima.wav", ImaWav(blocks));
  const std::string sox = "sox '" + (dir / "ima.wav").string() + "' -t raw -e signed -b 16 -L '" +
                          (dir / "out.raw").string() + "' 2>/dev/null";
  if (std::system("command -v sox >/dev/null 2>&1") == 0) {
    const double soxSeconds = BestSeconds([&] {
      if (std::system(sox.c_str()) != 0) std::printf("sox failed\n");
    });
    std::ifstream raw(dir / "out.raw", std::ios::binary);
    std::vector<short> soxPcm(pcm.size());
    raw.read(reinterpret_cast<char*>(soxPcm.data()), static_cast<std::streamsize>(soxPcm.size() * 2));
    std::printf("sox decode:   %.1f M samples/s (whole command, file to file); output %s ours\n",
                samples / soxSeconds / 1e6, soxPcm == decoded ? "equals" : "DIFFERS FROM");
  } else {
    std::printf("sox decode:   not measured, the sox command is missing\n");
  }

  const fs::path mp3 = dir / "hour.mp3";
  WriteFile(mp3, HourOfMp3());
  const double mbytes = static_cast<double>(fs::file_size(mp3)) / 1e6;

  MpaFileInfo info{};
  const double load = BestSeconds([&] { LoadMP3Info(mp3.string().c_str(), &info); });
  std::printf("MP3 info (one-hour file, %.1f MB, %d frames, %d s): %.2f M frames/s\n", mbytes, info.frameCount,
              info.durationSeconds, info.frameCount / load / 1e6);

  int walked = 0;
  const double walk = BestSeconds([&] {
    const int h = initMPAFile(mp3.string().c_str());
    getFrameInfo(h, kMpaFrameInfoRewind, nullptr, nullptr, nullptr, nullptr);
    int size = 0, duration = 0;
    walked = 0;
    while (getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, &duration) == 0) ++walked;
    freeMPAFile(h);
  });
  std::printf("MP3 frame walk: %.2f M frames/s (%d frames)\n", walked / walk / 1e6, walked);

  int read = 0;
  const double stream = BestSeconds([&] {
    QWLFileSource source;
    char** data = nullptr;
    int* length = nullptr;
    read = 0;
    if (source.Open(mp3.string().c_str(), 0, &data, &length) != 0) return;
    while (source.ReadFrame() != -1) ++read;
  });
  std::printf("MP3 source Open + every frame read: %.2f M frames/s, %.0f MB/s (%d frames, %.0f ms for the hour)\n",
              read / stream / 1e6, mbytes / stream, read, stream * 1e3);

  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return 0;
}
