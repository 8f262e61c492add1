// Speed of the protocol core: TEA over payloads of three sizes beside a plain reference
// routine in the same run, how long a small encipher waits while another thread
// deciphers large frames, and building and reading typical control messages. Prints its
// figures; it neither passes nor fails.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "managers/user_manage.h"
#include "xml/xml_util.h"
#include "net/command_request.h"
#include "net/server_request.h"
#include "net/tea_cipher.h"
#include "paired_runs.h"

namespace {

using Clock = std::chrono::steady_clock;

uint64_t g_sink = 0;  // keeps results alive so that no work is optimised away

// Runs `work` in growing batches until at least 0.3 s have passed; returns runs per second.
double RunsPerSecond(const std::function<void()>& work) {
  for (int i = 0; i < 3; ++i) work();  // warm up
  uint64_t runs = 0;
  uint64_t batch = 1;
  const auto start = Clock::now();
  double seconds = 0;
  while (seconds < 0.3) {
    for (uint64_t i = 0; i < batch; ++i) work();
    runs += batch;
    batch *= 2;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return static_cast<double>(runs) / seconds;
}

// The anchor of the cipher figures: a plain TEA routine as one would write it from the
// published algorithm, block by block, with big-endian words and the key in host order.
uint32_t LoadBig(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
void StoreBig(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24), p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8), p[3] = static_cast<unsigned char>(v);
}
void ReferenceEncode(const unsigned char* src, unsigned char* dst, size_t len, const uint32_t k[4], int rounds) {
  std::memmove(dst, src, len);
  for (size_t off = 0; off + 8 <= len; off += 8) {
    uint32_t y = LoadBig(dst + off), z = LoadBig(dst + off + 4), sum = 0;
    for (int i = 0; i < rounds; ++i) {
      sum += 0x9E3779B9u;
      y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
      z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
    StoreBig(dst + off, y), StoreBig(dst + off + 4, z);
  }
}
void ReferenceDecode(const unsigned char* src, unsigned char* dst, size_t len, const uint32_t k[4], int rounds) {
  std::memmove(dst, src, len);
  for (size_t off = 0; off + 8 <= len; off += 8) {
    uint32_t y = LoadBig(dst + off), z = LoadBig(dst + off + 4), sum = 0x9E3779B9u * static_cast<uint32_t>(rounds);
    for (int i = 0; i < rounds; ++i) {
      z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
      y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
      sum -= 0x9E3779B9u;
    }
    StoreBig(dst + off, y), StoreBig(dst + off + 4, z);
  }
}

constexpr char kBenchKey[] = "bench-key-16byte";

void CipherFigures(TeaCipher& tea, size_t size, const char* path = "") {
  uint32_t k[4];
  for (int i = 0; i < 4; ++i) k[i] = LoadBig(reinterpret_cast<const unsigned char*>(kBenchKey) + 4 * i);
  std::vector<unsigned char> plain(size), ours(size), theirs(size);
  for (size_t i = 0; i < size; ++i) plain[i] = static_cast<unsigned char>(i * 131 + 7);
  // Enough repetitions for about 20 ms a side.
  const int reps = static_cast<int>(std::max<size_t>(1, (size_t{8} << 20) / size));
  const auto figure = [&](const char* what, auto&& anchor, auto&& mine) {
    const bench::PairedFigure f = bench::Paired(9, [&] { for (int i = 0; i < reps; ++i) anchor(); },
                                                [&] { for (int i = 0; i < reps; ++i) mine(); });
    char name[64];
    std::snprintf(name, sizeof name, "TEA %s %zu B (x%d)%s", what, size, reps, path);
    bench::Print(name, "reference TEA routine", f);
    g_sink += ours[size / 2] + theirs[size / 2];
  };
  figure("encipher", [&] { ReferenceEncode(plain.data(), theirs.data(), size, k, 16); },
         [&] { tea.EncodePayload(plain.data(), ours.data(), size); });
  if (ours != theirs) std::printf("  TEA encipher DIFFERS from the reference\n");
  const std::vector<unsigned char> enciphered = ours;
  figure("decipher", [&] { ReferenceDecode(enciphered.data(), theirs.data(), size, k, 16); },
         [&] { tea.DecodePayload(enciphered.data(), ours.data(), size); });
  if (ours != theirs || ours != plain) std::printf("  TEA decipher DIFFERS from the reference\n");
}

// How long a host's 64-byte send waits on the cipher while the run thread deciphers
// 1 MiB frames one after the other on the same cipher object.
void CipherContention(TeaCipher& tea) {
  constexpr size_t kFrame = size_t{1} << 20;
  std::vector<unsigned char> frame(kFrame, 0x5A), frameOut(kFrame);
  const double alone = bench::SecondsOf([&] { tea.DecodePayload(frame.data(), frameOut.data(), kFrame); });
  std::atomic<bool> stop{false};
  std::thread run([&] {
    while (!stop.load()) tea.DecodePayload(frame.data(), frameOut.data(), kFrame);
  });
  unsigned char small[64] = {}, smallOut[64];
  std::vector<double> waits;
  for (int i = 0; i < 2000; ++i) {
    waits.push_back(bench::SecondsOf([&] { tea.EncodePayload(small, smallOut, sizeof small); }));
    g_sink += smallOut[0];
    std::this_thread::yield();
  }
  stop = true;
  run.join();
  std::sort(waits.begin(), waits.end());
  std::printf("TEA 64 B encipher during 1 MiB deciphers: median %.1f us, 99th %.1f us, max %.1f us "
              "(one 1 MiB decipher alone %.2f ms)\n",
              waits[waits.size() / 2] * 1e6, waits[waits.size() * 99 / 100] * 1e6, waits.back() * 1e6, alone * 1e3);
}

VQUserRecord TypicalUser(int id) {
  VQUserRecord record;
  VQUser& u = record.Get();
  u.id = id;
  std::snprintf(u.name, sizeof u.name, "operator%d", id);
  u.lv = 5;
  std::strcpy(u.pw, "123456");
  std::strcpy(u.m, "\xB9\xE3\xB2\xA5\xCA\xD2");  // a GBK memo
  return record;
}

}  // namespace

int main() {
  TeaCipher tea(kBenchKey, 16, true);
  CipherFigures(tea, 64);
  CipherFigures(tea, 64 * 1024);
  CipherFigures(tea, 1024 * 1024);
  SetTeaVectorPathForTest(false);  // the plain C++ path, as on a processor without AVX2
  CipherFigures(tea, 64 * 1024, " portable");
  SetTeaVectorPathForTest(true);
  CipherContention(tea);

  // A request as a manager sends it: the user document in an ADD request.
  const VQUserRecord user = TypicalUser(12);
  int cseq = 0;
  const double requests = RunsPerSecond([&] {
    VQCommandRequest builder;
    const std::string body = VQUserManage::BuildUserXml(user.Get());
    g_sink += builder.BuildAddBody(++cseq, "User", body.c_str()).size();
  });
  std::printf("build ADD request with user document: %10.0f messages/s\n", requests);

  const double gets = RunsPerSecond([&] {
    VQCommandRequest builder;
    g_sink += builder.BuildGet(++cseq, "UserList").size();
  });
  std::printf("build GET request:                    %10.0f messages/s\n", gets);

  // A reply as the server sends it: a list of 20 users.
  std::string list = VQCommandRequest::GetXmlDeclaration() + "<UserList>";
  for (int i = 0; i < 20; ++i) {
    const std::string doc = VQUserManage::BuildUserXml(TypicalUser(i).Get());
    list += doc.substr(std::strlen(VQCommandRequest::kXmlDeclaration));
  }
  list += "</UserList>";
  const std::string reply = "QWL/1.0 200 OK\r\nCSeq: 41\r\nContextLength: " + std::to_string(list.size()) +
                            "\r\n\r\n" + list;
  VQServerRequest parser;
  const double parses = RunsPerSecond([&] {
    g_sink += static_cast<uint64_t>(GetMessageKind(reply));
    parser.Parse(reply);
    g_sink += static_cast<uint64_t>(parser.GetCSeq()) + parser.GetBody().size();
  });
  std::printf("parse reply header and body (%zu B):  %10.0f messages/s\n", reply.size(), parses);

  const double reads = RunsPerSecond([&] {
    parser.Parse(reply);
    TiXmlDocument doc;
    xml::Parse(doc, parser.GetBody());
    for (const TiXmlElement* e = xml::FirstChildElement(xml::TopLevel(doc, "UserList")); e;
         e = xml::NextSiblingElement(e))
      g_sink += static_cast<uint64_t>(VQUserManage::ParseUser(e)->Get().id);
  });
  std::printf("parse reply and read its 20 users:    %10.0f messages/s\n", reads);

  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(g_sink));
  return 0;
}
