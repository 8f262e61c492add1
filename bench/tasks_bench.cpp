// A "TaskList" of 1,000 tasks with 10 exec entries, 5 files and 50 terminals each, from
// its text to the host's list callback, beside TinyXML's parse alone of the same body in
// the same run; the ratio is what the library adds to the parse: the bound check, the
// parse and classification of the body, and the reading of every task with its rows.
#include <cstdio>
#include <string>

#include <tinyxml.h>

#include "managers/msg_check.h"
#include "managers/task_manage.h"
#include "net/command_request.h"
#include "paired_runs.h"

namespace {

constexpr int kTasks = 1000;
constexpr int kExecs = 10;
constexpr int kFiles = 5;
constexpr int kTerminals = 50;
constexpr int kRuns = 21;
constexpr int kWarmRuns = 3;

int g_received = 0;
long g_rows = 0;
void VQ_CALLBACK OnList(const QWLTask* tasks, int count) {
  g_received = count;
  g_rows = 0;
  for (int i = 0; i < count; ++i) g_rows += tasks[i].exec_count + tasks[i].file_count + tasks[i].terminal_count;
}

std::string TaskListBody() {
  std::string body = VQCommandRequest::kXmlDeclaration;
  body += "<TaskList>";
  for (int i = 1; i <= kTasks; ++i) {
    const std::string n = std::to_string(i);
    body += "<Task id=\"" + n + "\" name=\"\xD6\xD0\xCE\xC4 task " + n +
            "\" lv=\"1\" en=\"1\" exe=\"0\" mode=\"1\" dur=\"3600\" power=\"0\" user=\"1\" pn=\"1\" rule=\"2\" "
            "bdate=\"1700000000\" edate=\"1800000000\" week=\"127\" type=\"1\" src_type=\"0\" fsrc=\"0\" em=\"0\" "
            "ev=\"100\" emm=\"0\" emv=\"100\" elm=\"0\" elv=\"100\" ei=\"0\" echannel=\"0\" SchemeID=\"2\" "
            "sample=\"44100\" instime=\"0\" isins=\"0\" ps=\"1\" mgr=\"0\" btime=\"0\"><exec>";
    for (int e = 0; e < kExecs; ++e)
      body += "<e i=\"" + std::to_string(e) + "\" et=\"" + std::to_string(28800 + e * 60) + "\" n=\"slot " +
              std::to_string(e) + "\" rule=\"1\" />";
    body += "</exec><files i=\"0\">";
    for (int f = 0; f < kFiles; ++f)
      body += "<f i=\"" + std::to_string(f) + "\" n=\"music/morning/track " + std::to_string(f) +
              ".mp3\" t=\"180\" rule=\"0\" />";
    body += "</files><terminals vol=\"60\">";
    for (int t = 0; t < kTerminals; ++t)
      body += "<t i=\"" + std::to_string(100 + t) + "\" vol=\"" + std::to_string(40 + t % 60) + "\" />";
    body += "</terminals></Task>";
  }
  body += "</TaskList>";
  return body;
}

}  // namespace

int main() {
  const std::string body = TaskListBody();
  VQPlayTaskManage manager;
  manager.SetCallbacks(&OnList, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  const auto parseAlone = [&] {
    TiXmlDocument doc;
    doc.Parse(body.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  };
  const auto listReply = [&] { manager.OnResponse(11, VQParsedBody(body)); };
  // The heap grows to its working size before anything is timed.
  for (int i = 0; i < kWarmRuns; ++i) parseAlone(), listReply();
  const bench::PairedFigure reply = bench::Paired(kRuns, parseAlone, listReply);

  std::printf("body: %zu bytes, %d tasks (list callback saw %d tasks, %ld rows); medians of %d paired runs\n",
              body.size(), kTasks, g_received, g_rows, kRuns);
  bench::Print("list reply, body text to the list callback", "TinyXML parse alone", reply);
  std::printf("list reply: %.0f tasks/s\n", kTasks / reply.oursSeconds);
  return 0;
}
