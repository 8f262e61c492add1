// How evenly a file session paces an MP3 stream on the real clock: sessions stream a
// file of 26,122-microsecond frames to UDP receivers on 127.0.0.1 through the media
// sockets, each datagram with the 12 zero bytes of the upload header in front, as the
// client task manager sends them. For every datagram: its arrival minus its ideal
// media time (the first arrival plus the durations of the frames before it); p50,
// p99 and max over all datagrams, the drift of the last datagram, and the process's
// CPU time per stream. One stream, then 50 at once.
//
// Usage: bench_pacing [--full]   (30 s per run by default, 10 minutes with --full)
// Prints figures; passes or fails nothing.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "media/media_socket.h"
#include "media/session.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/udp_socket.h"

namespace {

constexpr int kFrameBytes = 417;      // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono
constexpr int64_t kFrameUs = 26122;
const unsigned char kFrameHeader[4] = {0xFF, 0xFB, 0x90, 0xC4};

std::string WriteMp3(const std::string& path, int frames) {
  std::vector<char> bytes(static_cast<size_t>(frames) * kFrameBytes);
  for (int f = 0; f < frames; ++f) {
    char* frame = bytes.data() + static_cast<size_t>(f) * kFrameBytes;
    std::memcpy(frame, kFrameHeader, 4);
    for (int i = 4; i < kFrameBytes; ++i) frame[i] = static_cast<char>(f * 31 + i);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sends each frame as the client task manager does: header and frame in one datagram.
class UdpOwner : public VQSessionOwner {
 public:
  explicit UdpOwner(VQUdpSocket* socket) : socket_(socket) {}
  int SendMedia(const char* data, int len) override {
    if (!data || len <= 0 || len > kMaxUdpFrameBytes) return -1;
    datagram_.assign(kUploadHeaderBytes, 0);
    datagram_.insert(datagram_.end(), data, data + len);
    return socket_->Send(datagram_.data(), static_cast<int>(datagram_.size())) < 0 ? -1 : 0;
  }
  int SendLiveMedia(const char* data, int len) override { return SendMedia(data, len); }
  void NotifyMediaIndex(int) override {}
  void ResetFecEncoder(uint16_t, uint32_t) override {}

 private:
  VQUdpSocket* socket_;
  std::vector<char> datagram_;
};

// Receives one stream and notes when each datagram arrived.
class Receiver {
 public:
  Receiver() { socket_ = platform::UdpBindLoopback(&port_); }
  ~Receiver() {
    Stop();
    platform::CloseSocket(socket_);
  }
  void Start(size_t expected) {
    expected_ = expected;
    arrivals_.reserve(expected);
    thread_ = std::thread([this] { Collect(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  uint16_t Port() const { return port_; }
  bool Ok() const { return socket_ != platform::kNoSocket; }
  std::vector<int64_t> Arrivals() {
    std::lock_guard<std::mutex> hold(lock_);
    return arrivals_;
  }
  bool WaitAll(int64_t timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    return done_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return arrivals_.size() >= expected_; });
  }

 private:
  void Collect() {
    char buffer[2048];
    while (!stop_) {
      platform::UdpSender from;
      const long got = platform::UdpReceiveFrom(socket_, buffer, sizeof buffer, 100, &from, nullptr);
      if (got <= 0) continue;
      const int64_t now = platform::MonotonicUs();
      std::lock_guard<std::mutex> hold(lock_);
      arrivals_.push_back(now);
      if (arrivals_.size() >= expected_) done_.notify_all();
    }
  }

  int socket_ = platform::kNoSocket;
  uint16_t port_ = 0;
  size_t expected_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::condition_variable done_;
  std::vector<int64_t> arrivals_;
  std::thread thread_;
};

struct Stream {
  Receiver receiver;
  VQUdpSocket socket;
  UdpOwner owner{&socket};
  QWLFile row{};
  QWLTask task{};
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - (p > 0 ? 1 : 0));
  return v[at];
}

void Run(int streams, int seconds, const std::string& dir) {
  const int frames = static_cast<int>(seconds * 1000000LL / kFrameUs) + 1;
  const std::string file = WriteMp3(dir + "/stream.mp3", frames);
  VQSessionTracker tracker;
  std::vector<std::unique_ptr<Stream>> all;
  for (int i = 0; i < streams; ++i) {
    auto s = std::make_unique<Stream>();
    if (!s->receiver.Ok() || s->socket.Open("127.0.0.1", s->receiver.Port()) != 0) {
      std::printf("cannot open stream %d\n", i);
      return;
    }
    std::strncpy(s->row.path, file.c_str(), sizeof s->row.path - 1);
    s->task.type = 26;
    s->task.files = &s->row;
    s->task.file_count = 1;
    s->task.sample = 44100;
    s->receiver.Start(static_cast<size_t>(frames));
    all.push_back(std::move(s));
  }
  std::vector<VQSession*> sessions;
  const double cpu0 = CpuSeconds();
  const int64_t wall0 = platform::MonotonicUs();
  for (auto& s : all) {
    auto session = std::make_unique<YVFileSession>(&s->owner, &tracker);
    if (session->Start(&s->task) != 0 || !session->StartThread()) {
      std::printf("cannot start a session\n");
      return;
    }
    sessions.push_back(session.release());
  }
  bool complete = true;
  for (auto& s : all) complete = s->receiver.WaitAll(seconds * 1000LL + 10000) && complete;
  const double cpu = CpuSeconds() - cpu0;
  const double wall = static_cast<double>(platform::MonotonicUs() - wall0) / 1e6;
  for (VQSession* session : sessions) session->Stop();
  tracker.WaitUntilIdle(10000);

  std::vector<double> lateMs, offMs;
  double worstDriftMs = 0;
  size_t received = 0;
  for (auto& s : all) {
    s->receiver.Stop();
    const std::vector<int64_t> arrivals = s->receiver.Arrivals();
    received += arrivals.size();
    for (size_t i = 0; i < arrivals.size(); ++i) {
      const double late = static_cast<double>(arrivals[i] - arrivals[0] - static_cast<int64_t>(i) * kFrameUs) / 1000.0;
      lateMs.push_back(late);
      offMs.push_back(std::fabs(late));
    }
    if (!arrivals.empty()) {
      const double drift = static_cast<double>(arrivals.back() - arrivals[0] - static_cast<int64_t>(arrivals.size() - 1) * kFrameUs) / 1000.0;
      if (std::fabs(drift) > std::fabs(worstDriftMs)) worstDriftMs = drift;
    }
  }
  std::printf("%d stream(s), %d s of audio, %zu of %zu datagrams%s\n", streams, seconds, received,
              static_cast<size_t>(frames) * streams, complete ? "" : " (incomplete)");
  std::printf("  arrival - ideal (ms): p50 %+.3f  p1 %+.3f  p99 %+.3f  min %+.3f  max %+.3f\n", Percentile(lateMs, 0.5),
              Percentile(lateMs, 0.01), Percentile(lateMs, 0.99), Percentile(lateMs, 0), Percentile(lateMs, 1));
  std::printf("  |arrival - ideal| (ms): p50 %.3f  p99 %.3f  max %.3f\n", Percentile(offMs, 0.5), Percentile(offMs, 0.99),
              Percentile(offMs, 1));
  std::printf("  drift of the last datagram (worst stream): %+.3f ms\n", worstDriftMs);
  std::printf("  CPU: %.3f %% of one core per stream (%.2f s over %.1f s)\n", cpu / wall * 100.0 / streams, cpu, wall);
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
  const int seconds = full ? 600 : 30;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mc_pacing_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  Run(1, seconds, dir.string());
  Run(50, seconds, dir.string());
  std::filesystem::remove_all(dir);
  return 0;
}
