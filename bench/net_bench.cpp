// Receiving side of the control connection: messages per second cut from an in-memory
// stream of server frames, deciphered, assembled and dispatched (parsed, classified and
// matched or handed to a receiver), for small replies and for 1 MiB list bodies; the
// receive steps per second over loopback when each brings one small reply; and the CPU
// time that one 15.6 MB frame costs the receiving thread when it comes at once and when
// it comes in 1,460-byte writes 1 ms apart, side by side.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "net/net_manage.h"
#include "net/server_request.h"
#include "net/tea_cipher.h"
#include "peer/qwl_wire.h"
#include "platform/socket.h"

namespace {

class BenchConnection : public VQNetManage {
 public:
  BenchConnection() : cipher_(qwlpeer::DefaultCipherKey().c_str(), 16, true) {}

  void Run() override {}
  bool GetServerEndpoint(uint32_t* address, uint16_t* port) const override {
    *address = 0x7F000001;
    *port = serverPort;
    return serverPort != 0;
  }
  uint16_t serverPort = 0;
  int Reserved() override { return 0; }
  int SendLogin() override { return -1; }
  bool Encode(const char* src, char* dst, size_t len) override {
    cipher_.EncodePayload(reinterpret_cast<const unsigned char*>(src), reinterpret_cast<unsigned char*>(dst), len);
    return true;
  }
  bool Decode(const char* src, char* dst, size_t len) override {
    cipher_.DecodePayload(reinterpret_cast<const unsigned char*>(src), reinterpret_cast<unsigned char*>(dst), len);
    return true;
  }
  void OnMessage(std::string_view message) override {
    VQServerRequest& parser = GetParser();
    parser.Parse(message);
    switch (GetMessageKind(message)) {
      case VQMessageKind::OkReply:
      case VQMessageKind::ErrorReply:
        OnReply(parser.GetCSeq(), true);
        ++replies;
        break;
      case VQMessageKind::Set:
        bodyBytes += parser.GetBody().size();
        ++pushes;
        break;
      default:
        break;
    }
  }

  size_t replies = 0;
  size_t pushes = 0;
  size_t bodyBytes = 0;

 private:
  TeaCipher cipher_;
};

// Feeds the stream in steps of at most 256 KiB, as one receive step hands it over.
double Consume(BenchConnection& c, const std::string& stream) {
  constexpr size_t kStep = size_t{256} << 10;
  std::string held;
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < stream.size(); at += kStep) {
    held.append(stream, at, kStep);
    VQSecureString text;
    size_t used = 0;
    c.UnpackFrames(reinterpret_cast<const unsigned char*>(held.data()), held.size(), &text, &used);
    held.erase(0, used);
    if (!text.empty()) c.OnData(text);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* name, size_t messages, size_t streamBytes, double seconds) {
  std::printf("%-34s %8zu messages  %10.0f messages/s  %8.1f MB/s of frames\n", name, messages,
              static_cast<double>(messages) / seconds, static_cast<double>(streamBytes) / seconds / 1e6);
}

std::string ListBody(size_t bytes) {
  std::string element = "<TerminalList>";
  for (int i = 0; element.size() + 64 < bytes; ++i) {
    element += "<Terminal id=\"" + std::to_string(i) + "\" ip=\"10.0.0.1\" name=\"terminal\" status=\"1\" />";
  }
  element += "</TerminalList>";
  return qwlpeer::XmlBody(element);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU seconds of the receiving thread for one frame sent in writes of `piece` bytes,
// `pauseMs` apart (a piece of the frame's size: at once).
double CpuOfOneFrame(const std::string& frame, size_t piece, int pauseMs) {
  BenchConnection c;
  const int listener = platform::TcpListenLoopback(&c.serverPort);
  if (listener == platform::kNoSocket || c.Connect() != 0) return -1;
  const int server = platform::AcceptConnection(listener, 2000);
  if (server == platform::kNoSocket) return -1;
  const int on = 1;
  setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // each write its own segment
  std::thread sender([&] {
    for (size_t at = 0; at < frame.size(); at += piece) {
      platform::SendAll(server, frame.data() + at, std::min(piece, frame.size() - at));
      if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
  });
  const double start = ThreadCpuSeconds();
  while (c.pushes == 0 && !c.IsStopped()) {
    c.WaitForInput(1000);
    c.ReceiveAndDispatch();
  }
  const double seconds = ThreadCpuSeconds() - start;
  sender.join();
  platform::CloseSocket(server);
  platform::CloseSocket(listener);
  return c.pushes == 1 ? seconds : -1;
}

}  // namespace

int main() {
  qwlpeer::FrameCodec codec;

  {
    constexpr size_t kCount = 300000;
    std::string stream;
    for (size_t i = 0; i < kCount; ++i) {
      stream += codec.ServerFrame(qwlpeer::BuildOkReply(static_cast<int>(i + 1)), 0x12, 0x34);
    }
    BenchConnection c;
    const double seconds = Consume(c, stream);
    Report("small replies (one per frame)", c.replies, stream.size(), seconds);
  }

  {
    constexpr size_t kCount = 300000;
    constexpr size_t kPerFrame = 50;
    std::string stream;
    for (size_t i = 0; i < kCount; i += kPerFrame) {
      std::string payload;
      for (size_t j = 0; j < kPerFrame; ++j) payload += qwlpeer::BuildOkReply(static_cast<int>(i + j + 1));
      stream += codec.ServerFrame(payload, 0x12, 0x34);
    }
    BenchConnection c;
    const double seconds = Consume(c, stream);
    Report("small replies (50 per frame)", c.replies, stream.size(), seconds);
  }

  {
    constexpr size_t kCount = 200;
    const std::string body = ListBody(size_t{1} << 20);
    const std::string push = qwlpeer::BuildPush("SET", {{"Data", "TerminalList"}}, body);
    std::string stream;
    for (size_t i = 0; i < kCount; ++i) stream += codec.ServerFrame(push, 0x12, 0x34);
    BenchConnection c;
    const double seconds = Consume(c, stream);
    Report("1 MiB list bodies (one per frame)", c.pushes, stream.size(), seconds);
    std::printf("%-34s %8.1f MB/s of list bodies\n", "", static_cast<double>(c.bodyBytes) / seconds / 1e6);
  }

  {
    constexpr size_t kCount = 50000;
    BenchConnection c;
    const int listener = platform::TcpListenLoopback(&c.serverPort);
    if (listener == platform::kNoSocket || c.Connect() != 0) return 1;
    const int server = platform::AcceptConnection(listener, 2000);
    if (server == platform::kNoSocket) return 1;
    const std::string frame = codec.ServerFrame(qwlpeer::BuildOkReply(1), 0x12, 0x34);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kCount; ++i) {
      platform::SendAll(server, frame.data(), frame.size());
      while (c.replies == i) {
        c.WaitForInput(1000);
        c.ReceiveAndDispatch();
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Report("small replies over loopback", c.replies, kCount * frame.size(), seconds);
    platform::CloseSocket(server);
    platform::CloseSocket(listener);
  }

  {
    const std::string push =
        qwlpeer::BuildPush("SET", {{"Data", "TerminalList"}}, ListBody(size_t{15'600'000}));
    const std::string frame = codec.ServerFrame(push, 0x12, 0x34);
    const double whole = CpuOfOneFrame(frame, frame.size(), 0);
    const double trickled = CpuOfOneFrame(frame, 1460, 1);
    std::printf("one %.1f MB frame, receiving thread's CPU: at once %.3f s, in 1,460-byte writes 1 ms apart %.3f s,"
                " ratio %.2f\n",
                static_cast<double>(frame.size()) / 1e6, whole, trickled, trickled / whole);
  }
  return 0;
}
