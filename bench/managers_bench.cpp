// A "TerminalList" of 10,000 terminals from its text to the host's callbacks, beside
// TinyXML's parse alone of the same body in the same run; the ratio is what the library
// adds to the parse. The push travels the whole dispatch of a centre with the default
// table: the message read, its body parsed and classified once, routed by its root to the
// terminal manager and read into records for the pushed callback.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "center/manage_center.h"
#include "managers/msg_check.h"
#include "managers/terminal_manage.h"
#include "xml/xml_util.h"
#include "net/command_request.h"

namespace {

constexpr int kTerminals = 10000;
constexpr int kRounds = 15;

int g_received = 0;
int g_pushed = 0;
void VQ_CALLBACK OnPushed(const VQTerminal*) { ++g_pushed; }
void VQ_CALLBACK OnList(const VQTerminal* records, int count) {
  g_received = count;
  if (records && count > 0 && records[count - 1].head.id != count) std::printf("wrong record\n");
}

std::string TerminalListBody() {
  std::string body = VQCommandRequest::kXmlDeclaration;
  body += "<TerminalList>";
  for (int i = 1; i <= kTerminals; ++i) {
    const std::string n = std::to_string(i);
    body += "<Terminal id=\"" + n + "\" name=\"\xD6\xD0\xCE\xC4 terminal " + n + "\" type=\"1\" status=\"" +
            std::to_string(i % 9) + "\" context=\"zone " + n + "\" volume=\"" + std::to_string(i % 120) +
            "\" power=\"1\" ip=\"10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
            "\" last=\"0\" defaultPower=\"1\" defaultVolumn=\"50\" isDefault=\"0\" taskType=\"0\" taskID=\"0\" "
            "media=\"\" strategy_id=\"0\" />";
  }
  body += "</TerminalList>";
  return body;
}

template <class F>
double BestSeconds(F&& f) {
  double best = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

std::string PushMessage(const std::string& body) {
  return "SET QWL/1.0\r\nCSeq: 1\r\nData: TerminalList\r\nContextLength: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

}  // namespace

int main() {
  const std::string body = TerminalListBody();
  const std::string message = PushMessage(body);
  VQTerminalManage manager;
  manager.SetCallbacks(&OnList, nullptr, &OnPushed);
  auto* centre = new VQManageCenter();  // never run: deleted here
  centre->Managers().Get<VQTerminalManage>(kTerminalManage)->SetCallbacks(&OnList, nullptr, &OnPushed);

  const double parse = BestSeconds([&] {
    TiXmlDocument doc;
    doc.Parse(body.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  });
  const double reply = BestSeconds([&] { manager.OnResponse(VQTerminalManage::kListCode, VQParsedBody(body)); });
  g_pushed = 0;
  const double push = BestSeconds([&] { centre->OnMessage(message); });
  const int pushedPerRound = g_pushed / kRounds;
  const double depth = BestSeconds([&] { xml::WithinDepth(body.c_str()); });
  const double classify = BestSeconds([&] { VQMsgCheck::CheckMsgType(body); });
  delete centre;

  std::printf("body: %zu bytes, %d terminals (list callback saw %d, pushed callback %d a round)\n", body.size(),
              kTerminals, g_received, pushedPerRound);
  std::printf("TinyXML parse alone:          %8.2f ms  %10.0f records/s\n", parse * 1e3, kTerminals / parse);
  std::printf("list reply to the callback:   %8.2f ms  %10.0f records/s  (%.2f x the parse)\n", reply * 1e3,
              kTerminals / reply, reply / parse);
  std::printf("push through the dispatch:    %8.2f ms  %10.0f records/s  (%.2f x the parse)\n", push * 1e3,
              kTerminals / push, push / parse);
  std::printf("nesting bound check alone:    %8.2f ms  (%.2f x the parse)\n", depth * 1e3, depth / parse);
  std::printf("root classifier alone:        %8.2f ms  (%.2f x the parse)\n", classify * 1e3, classify / parse);
  return 0;
}
