// The cost of online manage centres while idle: CPU seconds per minute, resident memory
// and heap in use per centre, with 1 and with 100 centres logged in to the test peer.
// The peer runs in a child process, so every figure of this process is the centres' own;
// the peer's resident memory per connection is shown beside them. The resident memory is
// given whole and without the pages of the program and its libraries ("anon"), which the
// first centre reads in once for every later one.
//
// Usage: bench_center_bench [seconds per measurement, default 10]
#include <malloc.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "managercenter.h"
#include "peer/test_peer.h"

namespace {

struct Usage {
  double cpuSeconds;
  long rssKb;
  long anonKb;  // the resident memory of this process alone: without the program's and libraries' pages
  long heapKb;  // bytes handed out by malloc, over every arena
};

// One "Name:   123 kB" line of /proc/<process>/status, in KiB.
long StatusKbOf(const std::string& process, const std::string& name) {
  long kb = 0;
  std::ifstream status("/proc/" + process + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, name.size(), name) == 0) kb = std::strtol(line.c_str() + name.size(), nullptr, 10);
  }
  return kb;
}
long RssKbOf(const std::string& process) { return StatusKbOf(process, "VmRSS:"); }

Usage Measure() {
  const struct mallinfo2 heap = mallinfo2();
  return Usage{static_cast<double>(std::clock()) / CLOCKS_PER_SEC, RssKbOf("self"), StatusKbOf("self", "RssAnon:"),
               static_cast<long>((heap.uordblks + heap.hblkhd) / 1024)};
}

// The test peer in a child process: it listens, tells its port through a pipe and serves
// until the pipe is closed.
class PeerProcess {
 public:
  PeerProcess() {
    int toParent[2];
    int toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toParent[0]);
      close(toChild[1]);
      {
        qwlpeer::TestPeer peer;
        const uint16_t port = peer.Listening() ? peer.Port() : 0;
        if (write(toParent[1], &port, sizeof port) != sizeof port) _exit(1);
        char end;
        while (read(toChild[0], &end, 1) > 0) {
        }
      }
      _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    toChild_ = toChild[1];
    if (pid_ < 0 || read(toParent[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    close(toParent[0]);
  }
  ~PeerProcess() {
    if (toChild_ >= 0) close(toChild_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  uint16_t Port() const { return port_; }
  long RssKb() const { return RssKbOf(std::to_string(pid_)); }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  uint16_t port_ = 0;
};

bool WaitFor(bool (*done)(const std::vector<VQCenterHandle>&), const std::vector<VQCenterHandle>& handles,
             int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (done(handles)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool AllOnline(const std::vector<VQCenterHandle>& handles) {
  for (VQCenterHandle h : handles) {
    if (getSystemStauts(h) != 2) return false;
  }
  return true;
}

bool AllGone(const std::vector<VQCenterHandle>& handles) {
  for (VQCenterHandle h : handles) {
    if (getSystemStauts(h) != -1) return false;
  }
  return true;
}

// What an idle phase of `count` centres cost.
struct Cost {
  double cpuPerMinute;
  long rssKb;
  long anonKb;
  long heapKb;
  long peerRssKb;
  bool online;
};

Cost Centres(const PeerProcess& peer, int count, int seconds) {
  const Usage before = Measure();
  const long peerBefore = peer.RssKb();
  std::vector<VQCenterHandle> handles;
  for (int i = 0; i < count; ++i) {
    VQCenterHandle h = initNetSystem();
    setServerIpAndPort(h, "127.0.0.1", peer.Port());
    setServerUserAndPassWord(h, "admin", "123456");
    runSystem(h);
    handles.push_back(h);
  }
  Cost cost{};
  cost.online = WaitFor(AllOnline, handles, 30000);
  const Usage start = Measure();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const Usage end = Measure();
  cost.cpuPerMinute = (end.cpuSeconds - start.cpuSeconds) * 60.0 / seconds;
  cost.rssKb = end.rssKb - before.rssKb;
  cost.anonKb = end.anonKb - before.anonKb;
  cost.heapKb = end.heapKb - before.heapKb;
  cost.peerRssKb = peer.RssKb() - peerBefore;
  for (VQCenterHandle h : handles) stopRunSystem(h);
  WaitFor(AllGone, handles, 30000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the run threads end
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds < 1) {
    std::fprintf(stderr, "usage: %s [seconds per measurement]\n", argv[0]);
    return 2;
  }
  PeerProcess peer;  // before any thread of this process starts
  if (peer.Port() == 0) {
    std::fprintf(stderr, "the test peer did not start\n");
    return 1;
  }
  std::printf("idle cost of online centres, %d s per measurement, scaled to a minute\n", seconds);
  std::printf("%8s %16s %16s %16s %16s %17s %20s\n", "centres", "cpu s/min (all)", "cpu s/min/centre",
              "rss KiB/centre", "anon KiB/centre", "heap KiB/centre", "peer KiB/connection");
  for (int count : {1, 100}) {
    const Cost c = Centres(peer, count, seconds);
    const double n = count;
    std::printf("%8d %16.4f %16.5f %16.1f %16.1f %17.1f %20.1f%s\n", count, c.cpuPerMinute, c.cpuPerMinute / n,
                c.rssKb / n, c.anonKb / n, c.heapKb / n, c.peerRssKb / n, c.online ? "" : "  (not all came online)");
  }
  return 0;
}
