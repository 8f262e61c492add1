// Speed of the protocol core: TEA over payloads of two sizes, and building and reading
// typical control messages. Prints its figures; it neither passes nor fails.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "managers/user_manage.h"
#include "xml/xml_util.h"
#include "net/command_request.h"
#include "net/server_request.h"
#include "net/tea_cipher.h"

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

void CipherFigures(TeaCipher& tea, size_t size) {
  std::vector<unsigned char> plain(size), buffer(size);
  for (size_t i = 0; i < size; ++i) plain[i] = static_cast<unsigned char>(i * 131 + 7);
  const double encodes = RunsPerSecond([&] {
    tea.EncodePayload(plain.data(), buffer.data(), size);
    g_sink += buffer[size / 2];
  });
  tea.EncodePayload(plain.data(), buffer.data(), size);
  const std::vector<unsigned char> enciphered = buffer;
  const double decodes = RunsPerSecond([&] {
    tea.DecodePayload(enciphered.data(), buffer.data(), size);
    g_sink += buffer[size / 2];
  });
  const double mb = static_cast<double>(size) / 1e6;
  std::printf("TEA encipher %6zu B payload: %8.1f MB/s\n", size, encodes * mb);
  std::printf("TEA decipher %6zu B payload: %8.1f MB/s\n", size, decodes * mb);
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
  TeaCipher tea("bench-key-16byte", 16, true);
  CipherFigures(tea, 64);
  CipherFigures(tea, 64 * 1024);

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
