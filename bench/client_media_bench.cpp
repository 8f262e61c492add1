// What "Seek" pushes cost the client task manager: 200,000 "Helped" pushes, each with a
// new id, through the push handler as the run thread hands them over. Printed: the time
// of every 20,000 pushes, the actions kept, and the memory the process grew by.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "managers/msg_check.h"
#include "media/client_task_mgr.h"
#include "net/command_request.h"

namespace {

constexpr int kPushes = 200000;
constexpr int kBlock = 20000;

long RssKb() {
  long rss = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "VmRSS:") == 0) rss = std::strtol(line.c_str() + 6, nullptr, 10);
  return rss;
}

}  // namespace

int main() {
  VQClientTaskMgr mgr([] { return std::string("127.0.0.1"); });
  const std::string data = "Seek";
  const long rssBefore = RssKb();
  const auto start = std::chrono::steady_clock::now();
  auto blockStart = start;
  std::printf("%-26s %12s\n", "\"Seek\" pushes, new ids", "ms per block");
  for (int i = 1; i <= kPushes; ++i) {
    const std::string body =
        std::string(VQCommandRequest::kXmlDeclaration) + "<Seek Data=\"Helped\" Id=\"" + std::to_string(i) + "\" />";
    mgr.OnPush(VQParsedBody(body, data));
    if (i % kBlock == 0) {
      const auto now = std::chrono::steady_clock::now();
      std::printf("%8d to %-14d %12.1f\n", i - kBlock + 1, i,
                  std::chrono::duration<double, std::milli>(now - blockStart).count());
      blockStart = now;
    }
  }
  const double totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Which of the ids the manager still knows: the first and the last.
  const bool firstKept = !mgr.SeekOk(1, 1).empty();
  const bool lastKept = !mgr.SeekOk(1, kPushes).empty();
  std::printf("total %.1f ms for %d pushes; id 1 kept: %s, id %d kept: %s; RSS grew by %ld KiB\n", totalMs, kPushes,
              firstKept ? "yes" : "no", kPushes, lastKept ? "yes" : "no", RssKb() - rssBefore);
  return 0;
}
