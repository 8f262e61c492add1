#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/socket.h"

using namespace platform;

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

TEST(UdpSocket, ADatagramArrivesWholeWithItsSender) {
  uint16_t port = 0;
  const int receiver = UdpBindLoopback(&port);
  const int sender = UdpOpen();
  ASSERT_NE(receiver, kNoSocket);
  ASSERT_NE(sender, kNoSocket);
  ASSERT_NE(port, 0);
  EXPECT_EQ(LocalPort(receiver), port);
  const std::string datagram(268, '\x5a');
  ASSERT_EQ(UdpSendTo(sender, datagram.data(), datagram.size(), kLoopback, port, 1000), 268);

  char buffer[1024];
  UdpSender from;
  ASSERT_EQ(UdpReceiveFrom(receiver, buffer, sizeof buffer, 5000, &from, nullptr), 268);
  EXPECT_EQ(std::string(buffer, 268), datagram);
  EXPECT_EQ(from.address, kLoopback);
  // The sender was never bound: the system assigns its port at the first send, so LocalPort is
  // asked only after that.
  EXPECT_EQ(from.port, LocalPort(sender));
  EXPECT_EQ(UdpReceiveFrom(receiver, buffer, sizeof buffer, 0, &from, nullptr), kNothingYet);

  // A datagram longer than the buffer is cut at its end.
  ASSERT_EQ(UdpSendTo(sender, "abcdef", 6, kLoopback, port, 1000), 6);
  ASSERT_EQ(UdpReceiveFrom(receiver, buffer, 4, 5000, &from, nullptr), 4);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  CloseSocket(sender);
  CloseSocket(receiver);
}

TEST(UdpSocket, NoSocketFailsWithACode) {
  char buffer[4];
  int error = 0;
  EXPECT_EQ(UdpSendTo(kNoSocket, "x", 1, kLoopback, 9, 0), -1);
  EXPECT_EQ(UdpReceiveFrom(kNoSocket, buffer, sizeof buffer, 0, nullptr, &error), -1);
  EXPECT_NE(error, 0);
  EXPECT_EQ(LocalPort(kNoSocket), 0);
}

TEST(UdpSocket, BindsAGivenPortOnlyOnce) {
  uint16_t port = 0;
  const int first = UdpBind(kLoopback, &port);
  ASSERT_NE(first, kNoSocket);
  // The bind takes the port by pointer, so the second one gets a copy; first stays open meanwhile,
  // which keeps the port taken.
  uint16_t same = port;
  EXPECT_EQ(UdpBind(kLoopback, &same), kNoSocket);
  CloseSocket(first);
}

TEST(TcpConnectWithin, RefusedPortAndZeroAddressFail) {
  uint16_t port = 0;
  const int listener = TcpListenLoopback(&port);
  ASSERT_NE(listener, kNoSocket);
  // Closing the listener leaves a port number that was just valid but has nobody listening, so the
  // connect is refused.
  CloseSocket(listener);
  EXPECT_EQ(TcpConnectWithin(kLoopback, port, 3000), kNoSocket);
  EXPECT_EQ(TcpConnectWithin(0, port, 3000), kNoSocket);
}

// A listener whose queue of unaccepted connections is full drops further handshakes: the
// connect gives up at its bound instead of waiting for the system's own.
TEST(TcpConnectWithin, GivesUpWhenTheHandshakeIsNeverAnswered) {
  uint16_t port = 0;
  const int listener = TcpListenLoopback(&port);
  ASSERT_NE(listener, kNoSocket);
  std::vector<int> queued;
  int last = kNoSocket;
  // Each connection stays open to keep its place in the queue. If all 200 succeed, last holds a
  // valid socket and the check after the loop fails.
  for (int i = 0; i < 200; ++i) {
    last = TcpConnectWithin(kLoopback, port, 200);
    if (last == kNoSocket) break;
    queued.push_back(last);
  }
  EXPECT_EQ(last, kNoSocket);
  EXPECT_GT(queued.size(), 0u);
  for (int s : queued) CloseSocket(s);
  CloseSocket(listener);
}

TEST(SendWithin, ReportsHowMuchWentWhenTheTimeRunsOut) {
  uint16_t port = 0;
  const int listener = TcpListenLoopback(&port);  // never accepts nor reads
  ASSERT_NE(listener, kNoSocket);
  const int s = TcpConnectWithin(kLoopback, port, 3000);
  ASSERT_NE(s, kNoSocket);
  // 32 << 20 is 33,554,432 bytes, more than the buffers of an unread connection take, so a zero
  // wait ends partway.
  const std::string big(32 << 20, 'b');
  const long sent = SendWithin(s, big.data(), big.size(), 0);
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, static_cast<long>(big.size()));
  EXPECT_EQ(SendWithin(kNoSocket, "x", 1, 0), -1);
  CloseSocket(s);
  CloseSocket(listener);
}

}  // namespace
