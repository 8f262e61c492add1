// The cost of online manage centres while idle: CPU seconds per minute and resident
// memory per centre, with 1 and with 100 centres logged in to the test peer in this
// process. The peer's own CPU share is measured apart, with as many idle plain
// connections, and taken off. Its memory share is shown beside the centres' figure and
// not taken off: memory freed by one phase and reused by the next makes that difference
// noise at this size.
//
// Usage: bench_center_bench [seconds per measurement, default 10]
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
#include "platform/socket.h"

namespace {

struct Usage {
  double cpuSeconds;
  long rssKb;
};

Usage Measure() {
  long rss = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, 6, "VmRSS:") == 0) rss = std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return Usage{static_cast<double>(std::clock()) / CLOCKS_PER_SEC, rss};
}

// What an idle phase cost: CPU per minute and the memory it added.
struct Cost {
  double cpuPerMinute;
  long rssKb;
};

bool WaitFor(bool (*done)(const std::vector<VQCenterHandle>&), const std::vector<VQCenterHandle>& handles,
             int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (done(handles)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

Cost Idle(const Usage& before, int seconds) {
  const Usage start = Measure();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const Usage end = Measure();
  return Cost{(end.cpuSeconds - start.cpuSeconds) * 60.0 / seconds, end.rssKb - before.rssKb};
}

// The peer with `count` idle plain connections.
Cost PeerAlone(int count, int seconds) {
  qwlpeer::TestPeer peer;
  const Usage before = Measure();
  uint32_t loopback = 0;
  platform::ResolveIpv4(peer.Host(), &loopback);
  std::vector<int> sockets;
  for (int i = 0; i < count; ++i) sockets.push_back(platform::TcpConnect(loopback, peer.Port(), true));
  peer.WaitForConnections(static_cast<size_t>(count), 10000);
  const Cost cost = Idle(before, seconds);
  for (int s : sockets) platform::CloseSocket(s);
  return cost;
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

// `count` centres online against the peer.
Cost Centres(int count, int seconds, bool* online) {
  qwlpeer::TestPeer peer;
  const Usage before = Measure();
  std::vector<VQCenterHandle> handles;
  for (int i = 0; i < count; ++i) {
    VQCenterHandle h = initNetSystem();
    setServerIpAndPort(h, peer.Host(), peer.Port());
    setServerUserAndPassWord(h, "admin", "123456");
    runSystem(h);
    handles.push_back(h);
  }
  *online = WaitFor(AllOnline, handles, 30000);
  const Cost cost = Idle(before, seconds);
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
  std::printf("idle cost of online centres, %d s per measurement, scaled to a minute\n", seconds);
  std::printf("%8s %16s %17s %15s %16s %15s\n", "centres", "cpu s/min (all)", "cpu s/min/centre",
              "rss KiB (all)", "rss KiB/centre", "of it the peer");
  for (int count : {1, 100}) {
    bool online = false;
    const Cost centres = Centres(count, seconds, &online);
    const Cost peer = PeerAlone(count, seconds);
    const double cpu = centres.cpuPerMinute - peer.cpuPerMinute;
    std::printf("%8d %16.4f %17.5f %15ld %16.1f %15ld%s\n", count, cpu, cpu / count, centres.rssKb,
                static_cast<double>(centres.rssKb) / count, peer.rssKb, online ? "" : "  (not all came online)");
  }
  return 0;
}
