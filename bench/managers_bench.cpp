// A "TerminalList" of 10,000 terminals from its text to the host's callbacks, beside
// TinyXML's parse alone of the same body in the same run; the ratio is what the library
// adds to the parse. The push travels the whole dispatch of a centre with the default
// table: the message read, its body parsed and classified once, routed by its root to the
// terminal manager and read into records for the pushed callback. The list reply is timed
// twice: to a manager that keeps its records' storage from one list to the next, and to a
// new manager each time, whose storage is made and freed with the list.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <tinyxml.h>

#include "center/manage_center.h"
#include "managers/msg_check.h"
#include "managers/terminal_manage.h"
#include "xml/xml_util.h"
#include "net/command_request.h"
#include "paired_runs.h"

namespace {

constexpr int kTerminals = 10000;
constexpr int kRuns = 21;
constexpr int kFaultRuns = 5;
constexpr int kWarmRuns = 3;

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

// Minor page faults of this process so far, from /proc/self/stat (-1 where there is none).
long MinorFaults() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i < 10; ++i) fields >> field;  // fields 3 to 9; minflt is field 10
  long minor = -1;
  fields >> minor;
  return minor;
}

// The minor page faults of one run of `f`, averaged over kFaultRuns runs after a warm one.
template <class F>
double FaultsPerRun(F&& f) {
  f();
  const long before = MinorFaults();
  for (int i = 0; i < kFaultRuns; ++i) f();
  return static_cast<double>(MinorFaults() - before) / kFaultRuns;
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

  const auto parseAlone = [&] {
    TiXmlDocument doc;
    doc.Parse(body.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  };
  const auto listReply = [&] { manager.OnResponse(VQTerminalManage::kListCode, VQParsedBody(body)); };
  // The same reply to a manager of its own, so that the records' storage is made and freed
  // with the list rather than kept from the list before; freed before the document, as a
  // list's own storage would be.
  const auto listReplyToANewManager = [&] {
    const VQParsedBody parsed(body);
    VQTerminalManage fresh;
    fresh.SetCallbacks(&OnList, nullptr, &OnPushed);
    fresh.OnResponse(VQTerminalManage::kListCode, parsed);
  };
  const auto push = [&] { centre->OnMessage(message); };
  // The heap grows to its working size before anything is timed, so that the order of the
  // figures does not change them.
  for (int i = 0; i < kWarmRuns; ++i) parseAlone(), listReply(), push();

  const bench::PairedFigure reply = bench::Paired(kRuns, parseAlone, listReply);
  const double replyFaults = FaultsPerRun(listReply);
  const double parseFaults = FaultsPerRun(parseAlone);
  g_pushed = 0;
  const bench::PairedFigure pushed = bench::Paired(kRuns, parseAlone, push);
  const int pushedPerRound = g_pushed / (kRuns + 1);
  const bench::PairedFigure depth = bench::Paired(kRuns, parseAlone, [&] { xml::WithinDepth(body.c_str()); });
  const bench::PairedFigure classify = bench::Paired(kRuns, parseAlone, [&] { VQMsgCheck::CheckMsgType(body); });
  // Last, as storage made and freed with each list leaves the heap in pieces for the
  // figures after it.
  const bench::PairedFigure replyNew = bench::Paired(kRuns, parseAlone, listReplyToANewManager);
  const double replyNewFaults = FaultsPerRun(listReplyToANewManager);
  delete centre;

  std::printf("body: %zu bytes, %d terminals (list callback saw %d, pushed callback %d a run); medians of %d paired runs\n",
              body.size(), kTerminals, g_received, pushedPerRound, kRuns);
  bench::Print("list reply, body text to the list callback", "TinyXML parse alone", reply);
  bench::Print("push through the dispatch", "TinyXML parse alone", pushed);
  bench::Print("nesting bound check alone", "TinyXML parse alone", depth);
  bench::Print("root classifier alone", "TinyXML parse alone", classify);
  bench::Print("list reply to a new manager each time", "TinyXML parse alone", replyNew);
  std::printf("minor page faults a run: list reply %.0f, to a new manager %.0f, TinyXML parse alone %.0f\n",
              replyFaults, replyNewFaults, parseFaults);
  std::printf("list reply: %.0f records/s\n", kTerminals / reply.oursSeconds);
  return 0;
}
