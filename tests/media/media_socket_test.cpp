#include "media/media_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/socket.h"
#include "platform/udp_socket.h"
#include "support/media_sinks.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

// Lets a test see which descriptor number a socket object holds.
template <typename Socket>
class Peek : public Socket {
 public:
  int Descriptor() const { return this->socket_; }
};

// What the client task manager hands a UDP socket: the 12 zero header bytes, then the frame.
std::string UdpUnit(size_t frameBytes) {
  std::string unit(kUploadHeaderBytes, '\0');
  for (size_t i = 0; i < frameBytes; ++i) unit.push_back(static_cast<char>(0x41 + i % 53));
  return unit;
}

struct UdpUnitCase {
  const char* name;
  const char* host;
  size_t frameBytes;
  size_t datagramBytes;
};

class MediaSocketUnitThreads : public ::testing::TestWithParam<UdpUnitCase> {};

TEST_P(MediaSocketUnitThreads, OneSendLeavesAsOneDatagramOfExactlyTheUnit) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  VQUdpSocket socket;
  ASSERT_EQ(socket.Open(GetParam().host, sink.Port()), 0);
  EXPECT_FALSE(socket.IsTcp());
  const std::string unit = UdpUnit(GetParam().frameBytes);
  ASSERT_EQ(unit.size(), GetParam().datagramBytes);
  EXPECT_EQ(socket.Send(unit.data(), static_cast<int>(unit.size())), static_cast<int>(unit.size()));
  ASSERT_TRUE(sink.WaitForDatagrams(1));
  const std::string got = sink.Datagrams().at(0);
  EXPECT_EQ(got, unit);
  EXPECT_EQ(got.substr(0, kUploadHeaderBytes), std::string(kUploadHeaderBytes, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Units, MediaSocketUnitThreads,
                         ::testing::Values(UdpUnitCase{"AdpcmBlock", "127.0.0.1", 256, 268},
                                           UdpUnitCase{"Mp3Frame", "127.0.0.1", 417, 429},
                                           UdpUnitCase{"ToAHostName", "localhost", 256, 268}),
                         [](const ::testing::TestParamInfo<UdpUnitCase>& info) { return info.param.name; });

TEST(MediaSocketTcpThreads, SendsAppendExactlyTheirBytesToTheStream) {
  TcpSink sink;
  ASSERT_NE(sink.Port(), 0);
  VQTcpSocket socket;
  ASSERT_EQ(socket.Open("localhost", sink.Port()), 0);
  EXPECT_TRUE(socket.IsTcp());
  std::string block(256, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i);
  const std::string frame = UdpUnit(417).substr(kUploadHeaderBytes);
  EXPECT_EQ(socket.Send(block.data(), 256), 256);
  EXPECT_EQ(socket.Send(frame.data(), 417), 417);
  ASSERT_TRUE(sink.WaitForBytes(256 + 417));
  EXPECT_EQ(socket.Close(), 0);
  EXPECT_EQ(sink.Bytes(), block + frame);
  EXPECT_EQ(sink.Connections(), 1);
}

TEST(MediaSocketTcpThreads, ReopeningClosesTheFirstConnection) {
  TcpSink sink;
  ASSERT_NE(sink.Port(), 0);
  VQTcpSocket socket;
  ASSERT_EQ(socket.Open("127.0.0.1", sink.Port()), 0);
  ASSERT_EQ(socket.Send("one", 3), 3);
  // The sink reads one connection at a time: the second is served only once the first ended.
  ASSERT_EQ(socket.Open("127.0.0.1", sink.Port()), 0);
  ASSERT_EQ(socket.Send("two", 3), 3);
  ASSERT_TRUE(sink.WaitForBytes(6));
  EXPECT_EQ(sink.Bytes(), "onetwo");
  EXPECT_EQ(sink.Connections(), 2);
}

TEST(MediaSocket, OpenFailsForAClosedPortAnUnknownHostOrABadPort) {
  uint16_t port = 0;
  const int listener = platform::TcpListenLoopback(&port);
  ASSERT_NE(listener, platform::kNoSocket);
  platform::CloseSocket(listener);  // nothing listens on the port now
  VQTcpSocket tcp;
  EXPECT_EQ(tcp.Open("127.0.0.1", port), -1);
  EXPECT_FALSE(tcp.IsOpen());
  EXPECT_EQ(tcp.Send("x", 1), -1);

  VQUdpSocket udp;
  for (VQUdpSocket* socket : {static_cast<VQUdpSocket*>(&udp), static_cast<VQUdpSocket*>(&tcp)}) {
    EXPECT_EQ(socket->Open("no-such-host.invalid", 9000), -1);
    EXPECT_EQ(socket->Open(nullptr, 9000), -1);
    EXPECT_EQ(socket->Open("0.0.0.0", 9000), -1);
    EXPECT_EQ(socket->Open("127.0.0.1", 0), -1);
    EXPECT_EQ(socket->Open("127.0.0.1", 65536), -1);
    EXPECT_FALSE(socket->IsOpen());
  }
}

TEST(MediaSocket, SendWithoutAnOpenSocketFails) {
  VQUdpSocket udp;
  VQTcpSocket tcp;
  for (VQUdpSocket* socket : {&udp, static_cast<VQUdpSocket*>(&tcp)}) {
    EXPECT_EQ(socket->Send("abc", 3), -1);
    EXPECT_EQ(socket->Close(), 0);  // nothing held
    EXPECT_EQ(socket->Send("abc", 3), -1);
  }
  ASSERT_EQ(udp.Open("127.0.0.1", 9), 0);
  EXPECT_EQ(udp.Send(nullptr, 3), -1);
  EXPECT_EQ(udp.Send("abc", 0), -1);
  EXPECT_EQ(udp.Close(), 0);
  EXPECT_EQ(udp.Send("abc", 3), -1);
}

TEST(MediaSocketUdpThreads, ReceiveReportsTheDatagramAndItsSenderBecomesThePeer) {
  UdpSink target;
  UdpSink other;
  ASSERT_NE(target.Port(), 0);
  ASSERT_NE(other.Port(), 0);
  Peek<VQUdpSocket> socket;
  ASSERT_EQ(socket.Open("127.0.0.1", target.Port()), 0);
  char buffer[64];
  int got = -7;
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, &got), 0);  // nothing came
  EXPECT_EQ(got, -7);
  ASSERT_TRUE(other.SendTo(platform::LocalPort(socket.Descriptor()), "hello"));
  // The datagram may still be on its way: receive until it is there (each wait is 10 ms).
  for (int turn = 0; turn < 500 && got == -7; ++turn) ASSERT_EQ(socket.Receive(buffer, sizeof buffer, &got), 0);
  ASSERT_EQ(got, 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  ASSERT_EQ(socket.Send("back", 4), 4);
  ASSERT_TRUE(other.WaitForDatagrams(1));
  EXPECT_EQ(other.Datagrams().at(0), "back");
  EXPECT_TRUE(target.Datagrams().empty());
}

TEST(MediaSocket, TcpReceiveGivesWhatThePeerSent) {
  BareTcpListener listener;
  ASSERT_NE(listener.Port(), 0);
  VQTcpSocket socket;
  ASSERT_EQ(socket.Open("127.0.0.1", listener.Port()), 0);
  const int server = listener.Accept();
  ASSERT_NE(server, platform::kNoSocket);
  char buffer[16];
  int got = -7;
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0);
  ASSERT_TRUE(platform::SendAll(server, "reply", 5));
  std::string received;
  for (int turn = 0; turn < 100 && received.size() < 5; ++turn) {
    ASSERT_EQ(socket.Receive(buffer, sizeof buffer, &got), 0);
    received.append(buffer, static_cast<size_t>(got));
  }
  EXPECT_EQ(received, "reply");
}

TEST(MediaSocket, DestroyingTheObjectClosesItsConnection) {
  BareTcpListener listener;
  ASSERT_NE(listener.Port(), 0);
  auto socket = std::make_unique<VQTcpSocket>();
  ASSERT_EQ(socket->Open("127.0.0.1", listener.Port()), 0);
  const int server = listener.Accept();
  ASSERT_NE(server, platform::kNoSocket);
  socket.reset();
  ASSERT_EQ(platform::WaitReadable(server, 5000), 1);
  char byte;
  EXPECT_EQ(platform::ReceiveSome(server, &byte, 1), 0);  // the peer closed
}

// A closed media socket's descriptor number, reused by another socket of the process,
// never receives media bytes: the send fails and only the new owner's bytes go out.
TEST(MediaSocketTcpThreads, SendAfterCloseNeverReachesAReusedDescriptor) {
  // The first server never accepts, so no thread of the test makes or frees a descriptor
  // between the close and the new connection, which must get the closed number.
  BareTcpListener first;
  TcpSink second;
  ASSERT_NE(first.Port(), 0);
  ASSERT_NE(second.Port(), 0);
  Peek<VQTcpSocket> media;
  ASSERT_EQ(media.Open("127.0.0.1", first.Port()), 0);
  const int number = media.Descriptor();
  ASSERT_EQ(media.Close(), 0);
  const int reused = platform::TcpConnectWithin(kLoopback, second.Port(), 3000);
  ASSERT_EQ(reused, number) << "the process did not reuse the number; the case cannot be made";
  EXPECT_EQ(media.Send("media", 5), -1);
  ASSERT_TRUE(platform::SendAll(reused, "mine", 4));
  ASSERT_TRUE(second.WaitForBytes(4));
  platform::CloseSocket(reused);
  EXPECT_EQ(second.Bytes(), "mine");
  const int queued = first.Accept();
  ASSERT_NE(queued, platform::kNoSocket);
  char byte;
  EXPECT_EQ(platform::ReceiveSome(queued, &byte, 1), 0) << "the closed media socket's server got bytes";
}

TEST(MediaSocketUdpThreads, SendAfterCloseNeverReachesAReusedDescriptor) {
  UdpSink target;
  ASSERT_NE(target.Port(), 0);
  Peek<VQUdpSocket> media;
  ASSERT_EQ(media.Open("127.0.0.1", target.Port()), 0);
  const int number = media.Descriptor();
  ASSERT_EQ(media.Close(), 0);
  const int reused = platform::UdpOpen();
  ASSERT_EQ(reused, number) << "the process did not reuse the number; the case cannot be made";
  EXPECT_EQ(media.Send("media", 5), -1);
  ASSERT_EQ(platform::UdpSendTo(reused, "mine", 4, kLoopback, target.Port(), 1000), 4);
  ASSERT_TRUE(target.WaitForDatagrams(1));
  platform::CloseSocket(reused);
  EXPECT_EQ(target.Datagrams(), std::vector<std::string>{"mine"});
}

// A server that stops reading: the send gives up within its bound and reports how much
// went, instead of holding the session thread.
TEST(MediaSocket, TcpSendToAServerThatStopsReadingEndsWithAShortCount) {
  BareTcpListener listener;
  ASSERT_NE(listener.Port(), 0);
  VQTcpSocket media;
  ASSERT_EQ(media.Open("127.0.0.1", listener.Port()), 0);
  const std::string big(32 << 20, 'm');
  const int sent = media.Send(big.data(), static_cast<int>(big.size()));
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, static_cast<int>(big.size()));
}

// Unit i of a stream: 64 KiB of the byte i + 1, so that where each byte came from shows.
std::string StreamUnit(int i) { return std::string(1 << 16, static_cast<char>(i + 1)); }

// How many whole units of StreamUnit lead the stream, and the length of the piece of the
// next one behind them; -1 pieces when a byte of any other unit follows.
std::pair<int, long> WholeUnitsAndPiece(const std::string& stream) {
  const size_t unitBytes = StreamUnit(0).size();
  int whole = 0;
  while (stream.size() >= (whole + 1) * unitBytes && stream.compare(whole * unitBytes, unitBytes, StreamUnit(whole)) == 0)
    ++whole;
  const std::string rest = stream.substr(whole * unitBytes);
  const bool piece = rest.size() < unitBytes && rest == StreamUnit(whole).substr(0, rest.size());
  return {whole, piece ? static_cast<long>(rest.size()) : -1};
}

// A server that stops reading until a unit goes out short: the stream is torn there, so
// the socket closes and no later unit starts inside the cut one. When the server reads
// again, it gets whole units, the piece of the cut one, and the end of the stream.
TEST(MediaSocketTcpThreads, AUnitThatDidNotGoWholeEndsTheStream) {
  BareTcpListener listener;
  ASSERT_NE(listener.Port(), 0);
  VQTcpSocket media;
  ASSERT_EQ(media.Open("127.0.0.1", listener.Port()), 0);
  const int server = listener.Accept();
  ASSERT_GE(server, 0);
  int units = 0;
  bool cut = false;
  int piece = 0;  // what went of the cut unit
  for (; units < 4096 && !cut; ++units) {  // 256 MiB: far more than the connection holds
    const std::string unit = StreamUnit(units);
    const int sent = media.Send(unit.data(), static_cast<int>(unit.size()));
    cut = sent != static_cast<int>(unit.size());
    piece = std::max(sent, 0);
  }
  ASSERT_TRUE(cut) << "every unit went";
  EXPECT_TRUE(media.Torn());
  EXPECT_FALSE(media.IsOpen());

  std::string stream;
  std::thread reader([&] { stream = ReadUntilClosed(server, 10000); });
  for (int i = 0; i < 3; ++i, ++units) {
    const std::string unit = StreamUnit(units);
    EXPECT_EQ(media.Send(unit.data(), static_cast<int>(unit.size())), -1);
  }
  EXPECT_EQ(media.Close(), 0);
  reader.join();
  const std::pair<int, long> shape = WholeUnitsAndPiece(stream);
  EXPECT_GT(shape.first, 0);
  EXPECT_EQ(shape.second, piece) << "bytes after the cut unit";
  EXPECT_FALSE(media.Torn());  // the close clears the mark
}

// Tells a test that a send has begun (inside the socket object's send), without failing it.
struct SendBegun {
  std::mutex lock;
  std::condition_variable changed;
  bool begun = false;
  bool returned = false;
  bool closed = false;
};
SendBegun* g_sendBegun = nullptr;

bool NoteSendBegun(int) {
  {
    std::lock_guard<std::mutex> hold(g_sendBegun->lock);
    g_sendBegun->begun = true;
  }
  g_sendBegun->changed.notify_all();
  return false;
}

// A close while a send waits on a full connection ends that send at once.
TEST(MediaSocketTcpThreads, CloseEndsASendBlockedOnAFullConnection) {
  BareTcpListener listener;
  ASSERT_NE(listener.Port(), 0);
  Peek<VQTcpSocket> media;
  ASSERT_EQ(media.Open("127.0.0.1", listener.Port()), 0);
  const std::string big(32 << 20, 'm');
  // Fill the connection without waiting, so the next send must wait for room.
  const long filled = platform::SendWithin(media.Descriptor(), big.data(), big.size(), 0);
  ASSERT_GT(filled, 0);
  ASSERT_LT(filled, static_cast<long>(big.size()));

  SendBegun state;
  g_sendBegun = &state;
  platform::SetSendFailureHookForTest(&NoteSendBegun);
  std::thread sender([&] {
    media.Send(big.data(), 1 << 20);
    std::lock_guard<std::mutex> hold(state.lock);
    state.returned = true;
    state.changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> hold(state.lock);
    ASSERT_TRUE(state.changed.wait_for(hold, std::chrono::seconds(5), [&] { return state.begun; }));
  }
  std::thread closer([&] {
    EXPECT_EQ(media.Close(), 0);
    std::lock_guard<std::mutex> hold(state.lock);
    state.closed = true;
    state.changed.notify_all();
  });
  {
    // Well inside the send's own bound of a few seconds.
    std::unique_lock<std::mutex> hold(state.lock);
    EXPECT_TRUE(state.changed.wait_for(hold, std::chrono::milliseconds(1000),
                                       [&] { return state.returned && state.closed; }));
  }
  sender.join();
  closer.join();
  platform::SetSendFailureHookForTest(nullptr);
  EXPECT_FALSE(media.IsOpen());
}

// Sends in a loop on one thread and a close on another: the sends that follow the close
// fail, no byte goes anywhere else, and the object stays sound for a new Open.
TEST(MediaSocketConcurrent, CloseWhileAnotherThreadSendsInALoop) {
  UdpSink udpSink;
  TcpSink tcpSink;
  ASSERT_NE(udpSink.Port(), 0);
  ASSERT_NE(tcpSink.Port(), 0);
  VQUdpSocket udp;
  VQTcpSocket tcp;
  ASSERT_EQ(udp.Open("127.0.0.1", udpSink.Port()), 0);
  ASSERT_EQ(tcp.Open("127.0.0.1", tcpSink.Port()), 0);
  const std::string unit = UdpUnit(256);
  std::atomic<int> udpSent{0};
  std::atomic<int> tcpSent{0};
  auto sendUntilRefused = [&unit](VQUdpSocket& socket, std::atomic<int>& count) {
    while (socket.Send(unit.data(), static_cast<int>(unit.size())) == static_cast<int>(unit.size())) ++count;
  };
  std::thread udpSender(sendUntilRefused, std::ref(udp), std::ref(udpSent));
  std::thread tcpSender(sendUntilRefused, std::ref(tcp), std::ref(tcpSent));
  ASSERT_TRUE(udpSink.WaitForDatagrams(3));
  ASSERT_TRUE(tcpSink.WaitForBytes(3 * unit.size()));
  EXPECT_EQ(udp.Close(), 0);
  EXPECT_EQ(tcp.Close(), 0);
  udpSender.join();
  tcpSender.join();
  EXPECT_EQ(udp.Send(unit.data(), 4), -1);
  EXPECT_EQ(tcp.Send(unit.data(), 4), -1);
  // Every whole send arrived; the TCP stream holds whole units only up to a cut send.
  ASSERT_TRUE(tcpSink.WaitForBytes(static_cast<size_t>(tcpSent) * unit.size()));
  EXPECT_GE(tcpSink.Bytes().size(), static_cast<size_t>(tcpSent) * unit.size());
  EXPECT_LT(tcpSink.Bytes().size(), static_cast<size_t>(tcpSent + 1) * unit.size());
  for (const std::string& datagram : udpSink.Datagrams()) EXPECT_EQ(datagram, unit);
  ASSERT_EQ(udp.Open("127.0.0.1", udpSink.Port()), 0);
  EXPECT_EQ(udp.Send("again", 5), 5);
}

}  // namespace
