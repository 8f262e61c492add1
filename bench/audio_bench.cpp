// Speed of the audio core beside what a user would otherwise use, in the same run:
// - the walk of a one-hour MP3 file (its info, its frame walk, the source's Open and
//   every frame read) against a plain read loop over the same file;
// - IMA ADPCM, file to file, against the sox command encoding and decoding the same
//   samples; plus the in-memory coder rates.
// Prints figures and ratios; passes or fails nothing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/ima_adpcm.h"
#include "audio/mpa_frame_walker.h"
#include "audio/qwl_file_source.h"
#include "paired_runs.h"
#include "platform/file_read.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlocks = 20000;       // 10.1 M samples, 631 s at 16 kHz
constexpr int kRuns = 7;
constexpr int kHourFrames = 137816;  // 3,600 s of 26,122 us frames
constexpr size_t kReadChunk = 256 * 1024;

volatile int64_t g_sink = 0;

void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadWholeFile(const fs::path& p) {
  std::string bytes;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(&bytes[0], 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

void WriteWholeFile(const fs::path& p, const void* data, size_t n) {
  if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
    std::fwrite(data, 1, n, f);
    std::fclose(f);
  }
}

std::string PcmWavHeader(uint32_t samples) {
  std::string b = "RIFF";
  PutLe(b, 36 + samples * 2, 4);
  b += "WAVEfmt ";
  PutLe(b, 16, 4), PutLe(b, 1, 2), PutLe(b, 1, 2), PutLe(b, 16000, 4), PutLe(b, 32000, 4);
  PutLe(b, 2, 2), PutLe(b, 16, 2);
  b += "data", PutLe(b, samples * 2, 4);
  return b;  // 44 bytes
}

std::string ImaWavHeader(size_t blocks) {
  const uint32_t data = static_cast<uint32_t>(blocks * 256);
  std::string b = "RIFF";
  PutLe(b, 4 + 28 + 12 + 8 + data, 4);
  b += "WAVEfmt ";
  PutLe(b, 20, 4), PutLe(b, 0x11, 2), PutLe(b, 1, 2), PutLe(b, 16000, 4), PutLe(b, 16000 * 256 / 505, 4);
  PutLe(b, 256, 2), PutLe(b, 4, 2), PutLe(b, 2, 2), PutLe(b, 505, 2);
  b += "fact", PutLe(b, 4, 4), PutLe(b, static_cast<uint32_t>(blocks * 505), 4);
  b += "data", PutLe(b, data, 4);
  return b;  // 60 bytes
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

// The anchor of the MP3 figures: every byte of the file read in 256 KiB steps.
void ReadLoop(const fs::path& p) {
  static std::vector<unsigned char> chunk(kReadChunk);
  platform::ReadOnlyFile file;
  if (!file.Open(p.c_str())) return;
  int64_t offset = 0;
  for (int64_t got; (got = file.ReadAt(offset, chunk.data(), chunk.size())) > 0;) {
    offset += got;
    g_sink += chunk[0];
  }
}

void Mp3Figures(const fs::path& dir) {
  const fs::path mp3 = dir / "hour.mp3";
  WriteFile(mp3, HourOfMp3());
  const std::string path = mp3.string();
  MpaFileInfo info{};
  LoadMP3Info(path.c_str(), &info);
  std::printf("One-hour MP3 file: %.1f MB, %d frames, %d s\n", static_cast<double>(fs::file_size(mp3)) / 1e6,
              info.frameCount, info.durationSeconds);
  const auto readLoop = [&] { ReadLoop(mp3); };
  const char* anchor = "read loop (256 KiB pread)";

  bench::Print("MP3 LoadMP3Info", anchor, bench::Paired(kRuns, readLoop, [&] {
                 MpaFileInfo i{};
                 LoadMP3Info(path.c_str(), &i);
                 g_sink += i.frameCount;
               }));
  int walked = 0;
  bench::Print("MP3 frame walk (init + getFrameInfo each)", anchor, bench::Paired(kRuns, readLoop, [&] {
                 const int h = initMPAFile(path.c_str());
                 getFrameInfo(h, kMpaFrameInfoRewind, nullptr, nullptr, nullptr, nullptr);
                 int size = 0, duration = 0;
                 walked = 0;
                 while (getFrameInfo(h, kMpaFrameInfoNext, nullptr, nullptr, &size, &duration) == 0) ++walked;
                 freeMPAFile(h);
               }));
  int read = 0;
  bench::Print("MP3 source Open + every ReadFrame", anchor, bench::Paired(kRuns, readLoop, [&] {
                 QWLFileSource source;
                 char** data = nullptr;
                 int* length = nullptr;
                 read = 0;
                 if (source.Open(path.c_str(), 0, &data, &length) != 0) return;
                 while (source.ReadFrame() != -1) ++read;
               }));
  std::printf("  (frames walked %d, frames read %d)\n", walked, read);
}

// Files that are not MP3, at their worst for the search of the first frame; what
// opening one as an MP3 source costs (the run thread pays it) against reading it once.
void NotMp3Figures(const fs::path& dir, std::mt19937_64& rng) {
  constexpr int kWorstRuns = 3;
  constexpr size_t kMiB = 1 << 20;
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  {
    std::string b(32 * kMiB, '\0');
    for (char& c : b) c = static_cast<char>(rng());
    cases.push_back({"random bytes, 32 MiB", std::move(b)});
  }
  {
    std::string b(16 * kMiB, '\0');
    for (size_t at = 0; at < b.size(); at += kMiB) b.replace(at + 1000, 2048, 2048, '\xFF');
    cases.push_back({"2 KiB runs of 0xFF each MiB, 16 MiB", std::move(b)});
  }
  {
    // A 417-byte frame's header every 1,000 bytes, never followed by a second header.
    std::string b;
    while (b.size() < 32 * kMiB) {
      b += "\xFF\xFB\x90\xC4";
      b.append(996, '\0');
    }
    cases.push_back({"a header every 1,000 bytes, 32 MiB", std::move(b)});
  }
  std::printf("Opening files that are not MP3 as an MP3 source: initMPAFile + LoadMP3Info (median of %d)\n",
              kWorstRuns);
  for (const Case& c : cases) {
    const fs::path file = dir / "not.mp3";
    WriteFile(file, c.bytes);
    const std::string path = file.string();
    // What the source's Open runs before it gives up (without its line on the output).
    bench::Print(c.what, "read loop (256 KiB pread)", bench::Paired(kWorstRuns, [&] { ReadLoop(file); }, [&] {
                   const int h = initMPAFile(path.c_str());
                   getFrameInfo(h, kMpaFrameInfoRewind, nullptr, nullptr, nullptr, nullptr);
                   MpaFileInfo info{};
                   g_sink += LoadMP3Info(path.c_str(), &info) + getMPAFileFrameBegin(h);
                   freeMPAFile(h);
                 }));
  }
}

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

void RunSox(const std::string& args) {
  if (std::system(("sox " + args + " 2>/dev/null").c_str()) != 0) std::printf("sox failed: %s\n", args.c_str());
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void AdpcmFigures(const fs::path& dir, std::mt19937_64& rng) {
  // A 16 kHz signal of speech-like level: two tones and some noise.
  std::vector<short> pcm(static_cast<size_t>(kBlocks) * 505);
  std::uniform_int_distribution<int> noise(-800, 800);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<short>(7000 * std::sin(i * 0.19) + 3000 * std::sin(i * 0.031) + noise(rng));
  std::vector<ImaAdpcmBlock> blocks(kBlocks);
  std::vector<short> decoded(pcm.size());
  const double samples = static_cast<double>(pcm.size());

  std::vector<double> enc, dec;
  for (int r = 0; r < kRuns; ++r) {
    enc.push_back(bench::SecondsOf([&] {
      ImaAdpcmState state{};
      for (int i = 0; i < kBlocks; ++i) ImaAdpcmEncodeBlock(&pcm[static_cast<size_t>(i) * 505], &blocks[i], &state);
    }));
    dec.push_back(bench::SecondsOf([&] {
      for (int i = 0; i < kBlocks; ++i) ImaAdpcmDecodeBlock(&blocks[i], &decoded[static_cast<size_t>(i) * 505]);
    }));
  }
  std::printf("ADPCM in memory: encode %.1f M samples/s, decode %.1f M samples/s (%d blocks, median of %d)\n",
              samples / bench::Median(enc) / 1e6, samples / bench::Median(dec) / 1e6, kBlocks, kRuns);

  const fs::path pcmWav = dir / "pcm.wav", imaWav = dir / "ima.wav";
  const fs::path soxIma = dir / "sox_ima.wav", soxRaw = dir / "sox.raw", oursIma = dir / "ours_ima.wav",
                 oursRaw = dir / "ours.raw";
  WriteFile(pcmWav, PcmWavHeader(static_cast<uint32_t>(pcm.size())) +
                        std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2));
  std::string ima = ImaWavHeader(blocks.size());
  ima.append(reinterpret_cast<const char*>(blocks.data()), blocks.size() * 256);
  WriteFile(imaWav, ima);
  if (!HaveSox()) {
    std::printf("ADPCM file to file: not measured, the sox command is missing\n");
    return;
  }

  // Ours, file to file: the PCM WAV file read whole, encoded, written as an IMA ADPCM WAV file.
  const auto oursEncode = [&] {
    const std::string in = ReadWholeFile(pcmWav);
    const size_t count = (in.size() - 44) / 2 / 505;
    std::string out = ImaWavHeader(count);
    out.resize(out.size() + count * 256);
    std::vector<short> block(505);
    ImaAdpcmState state{};
    auto* to = reinterpret_cast<ImaAdpcmBlock*>(&out[60]);
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(block.data(), in.data() + 44 + i * 1010, 1010);
      ImaAdpcmEncodeBlock(block.data(), to + i, &state);
    }
    WriteWholeFile(oursIma, out.data(), out.size());
  };
  const auto soxEncode = [&] { RunSox(Quoted(pcmWav) + " -t wav -e ima-adpcm " + Quoted(soxIma)); };
  bench::Print("ADPCM encode, file to file", "sox -e ima-adpcm", bench::Paired(kRuns, soxEncode, oursEncode));

  const auto oursDecode = [&] {
    const std::string in = ReadWholeFile(imaWav);
    const size_t count = (in.size() - 60) / 256;
    std::vector<short> out(count * 505);
    ImaAdpcmBlock block;
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(block.bytes, in.data() + 60 + i * 256, 256);
      ImaAdpcmDecodeBlock(&block, &out[i * 505]);
    }
    WriteWholeFile(oursRaw, out.data(), out.size() * 2);
  };
  const auto soxDecode = [&] { RunSox(Quoted(imaWav) + " -t raw -e signed -b 16 -L " + Quoted(soxRaw)); };
  bench::Print("ADPCM decode, file to file", "sox (IMA WAV to raw)", bench::Paired(kRuns, soxDecode, oursDecode));
  std::printf("  (sox's decode of our blocks %s ours)\n",
              ReadWholeFile(soxRaw) == ReadWholeFile(oursRaw) ? "equals" : "DIFFERS FROM");
}

}  // namespace

int main() {
  std::mt19937_64 rng(std::random_device{}());
  const fs::path dir = fs::temp_directory_path() / ("mc_audio_bench_" + std::to_string(rng()));
  fs::create_directory(dir);
  Mp3Figures(dir);
  NotMp3Figures(dir, rng);
  AdpcmFigures(dir, rng);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  std::printf("(checksum %lld)\n", static_cast<long long>(g_sink));
  return 0;
}
