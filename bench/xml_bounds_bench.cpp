// What one 16 MiB body may cost: the peak resident memory and the time of the worst
// bodies through xml::Parse and through a "TerminalList" reply to the host's list
// callback. Each body runs in a child process of its own, so that its peak is its own;
// "body text alone" is what building the text costs before any reading.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "managers/msg_check.h"
#include "managers/terminal_manage.h"
#include "net/command_request.h"
#include "xml/xml_util.h"

namespace {

constexpr size_t kBodyBytes = size_t{16} << 20;

// `head`, then `unit` as often as fits, then `tail`, padded with blanks to 16 MiB.
std::string Body(const std::string& head, const std::string& unit, const std::string& tail, size_t most = SIZE_MAX) {
  std::string body = VQCommandRequest::kXmlDeclaration + head;
  for (size_t n = 0; !unit.empty() && n < most && body.size() + unit.size() + tail.size() <= kBodyBytes; ++n)
    body += unit;
  body += tail;
  if (body.size() < kBodyBytes) body.append(kBodyBytes - body.size(), ' ');
  return body;
}

std::string Repeated(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

std::string Attributes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"\"";
  return text;
}

// The fullest terminal row: every attribute the record reads.
std::string TerminalRow() {
  return "<Terminal id=\"7\" name=\"terminal 7\" type=\"1\" status=\"1\" context=\"zone\" volume=\"50\" power=\"1\" "
         "ip=\"10.0.0.7\" last=\"0\" defaultPower=\"1\" defaultVolumn=\"50\" isDefault=\"0\" taskType=\"0\" "
         "taskID=\"0\" media=\"m.mp3\" strategy_id=\"0\" />";
}

int g_listed = -1;
void VQ_CALLBACK OnList(const VQTerminal*, int count) { g_listed = count; }

struct Case {
  const char* what;
  std::function<std::string()> body;
  bool throughTerminalList;  // else through xml::Parse
};

// Runs in the child: builds the body, reads it once, prints the time taken.
void RunCase(const Case& c) {
  const std::string body = c.body();
  const auto start = std::chrono::steady_clock::now();
  std::string outcome;
  if (c.throughTerminalList) {
    VQTerminalManage manager;
    manager.SetCallbacks(&OnList, nullptr, nullptr);
    const VQParsedBody reply(body);  // the parse the dispatch makes, counted in
    manager.OnResponse(VQTerminalManage::kListCode, reply);
    outcome = g_listed < 0 ? "no list" : std::to_string(g_listed) + " records";
  } else {
    TiXmlDocument doc;
    outcome = xml::Parse(doc, body) ? "parsed" : "refused";
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%-58s %9.1f ms  %-15s", c.what, took.count() * 1e3, outcome.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  const int nodes = xml::kMaxNodes;
  const std::vector<Case> cases = {
      {"body text alone (the declaration and blanks)", [] { return Body("", "", ""); }, false},
      {"empty elements, far beyond the node cap", [] { return Body("<r>", "<a/>", "</r>"); }, false},
      {"comments, far beyond the node cap", [] { return Body("", "<!---->", ""); }, false},
      {"64 attributes per element, beyond the attribute cap",
       [] { return Body("<r>", "<e" + Attributes(64) + "/>", "</r>"); }, false},
      {"declarations hiding nesting", [] { return Body("", "<a><?xml version=\"x>\" </a>", ""); }, false},
      {"empty elements at the node cap",
       [nodes] { return Body("<r>", "<a/>", "</r>", static_cast<size_t>(nodes - 1)); }, false},
      {"texts and elements of 2 attributes at the node cap",
       [nodes] { return Body("<r>", "x<a b=\"\" c=\"\"/>", "</r>", static_cast<size_t>(nodes / 2 - 1)); }, false},
      {"elements of 16 attributes up to the attribute cap",
       [] { return Body("<r>", "<e" + Attributes(16) + "/>", "</r>", xml::kMaxBodyAttributes / 16); }, false},
      {"elements at the node cap, attributes at their cap",
       [nodes] {
         const int full = xml::kMaxBodyAttributes / 16;
         return Body("<r>" + Repeated("<e" + Attributes(16) + "/>", full), "<a/>", "</r>",
                     static_cast<size_t>(nodes - 1 - full));
       },
       false},
      {"TerminalList: empty rows, far beyond the node cap", [] { return Body("<TerminalList>", "<Terminal/>", "</TerminalList>"); }, true},
      {"TerminalList: empty rows at the node cap",
       [nodes] { return Body("<TerminalList>", "<Terminal/>", "</TerminalList>", static_cast<size_t>(nodes - 1)); }, true},
      {"TerminalList: full rows up to the attribute cap",
       [] { return Body("<TerminalList>", TerminalRow(), "</TerminalList>", xml::kMaxBodyAttributes / 16); }, true},
      {"TerminalList: those, then empty rows up to the node cap",
       [nodes] {
         const int full = xml::kMaxBodyAttributes / 16;
         return Body("<TerminalList>" + Repeated(TerminalRow(), full), "<Terminal/>", "</TerminalList>",
                     static_cast<size_t>(nodes - 1 - full));
       },
       true},
  };
  std::printf("%-58s %12s  %-15s %s\n", "16 MiB body", "read", "outcome", "peak RSS");
  for (const Case& c : cases) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      RunCase(c);
      _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
      std::printf("%-58s failed\n", c.what);
      continue;
    }
    std::printf(" %6ld MB\n", usage.ru_maxrss / 1024);
  }
  return 0;
}
