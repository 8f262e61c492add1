#include "platform/socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(Socket, ResolveDottedAndRefuseUnresolvable) {
  uint32_t a = 0;
  ASSERT_TRUE(ResolveIpv4("127.0.0.1", &a));
  EXPECT_EQ(a, 0x7F000001u);
  EXPECT_FALSE(ResolveIpv4("no-such-host.invalid", &a));
  EXPECT_FALSE(ResolveIpv4("", &a));
  EXPECT_FALSE(ResolveIpv4(nullptr, &a));
}

TEST(Socket, ZeroAddressIsNeverConnected) { EXPECT_EQ(TcpConnect(0, 80, true), kNoSocket); }

TEST(SocketThreads, LoopbackRoundTripOfALargeBuffer) {
  uint16_t port = 0;
  const int listener = TcpListenLoopback(&port);
  ASSERT_NE(listener, kNoSocket);
  ASSERT_NE(port, 0);
  std::vector<unsigned char> data(3 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
  std::vector<unsigned char> got;
  std::thread server([&] {
    const int s = AcceptConnection(listener, 5000);
    ASSERT_NE(s, kNoSocket);
    unsigned char buf[65536];
    while (got.size() < data.size()) {
      if (WaitReadable(s, 5000) != 1) break;
      const long n = ReceiveSome(s, buf, sizeof buf);
      if (n <= 0) break;
      got.insert(got.end(), buf, buf + n);
    }
    CloseSocket(s);
  });
  const int c = TcpConnect(0x7F000001u, port, true);
  ASSERT_NE(c, kNoSocket);
  EXPECT_TRUE(SendAll(c, data.data(), data.size()));
  server.join();
  EXPECT_EQ(got, data);
  EXPECT_EQ(CloseSocket(c), 0);
  EXPECT_EQ(CloseSocket(listener), 0);
}

TEST(Socket, SendToClosedPeerFailsWithoutSignalAndHookFailsSends) {
  uint16_t port = 0;
  const int listener = TcpListenLoopback(&port);
  const int c = TcpConnect(0x7F000001u, port, false);
  const int s = AcceptConnection(listener, 5000);
  ASSERT_NE(s, kNoSocket);
  SetSendFailureHookForTest([](int) { return true; });
  EXPECT_FALSE(SendAll(c, "x", 1));
  SetSendFailureHookForTest(nullptr);
  EXPECT_TRUE(SendAll(c, "x", 1));
  CloseSocket(s);
  std::vector<char> chunk(1 << 16, 'y');
  bool failed = false;
  for (int i = 0; i < 200 && !failed; ++i) failed = !SendAll(c, chunk.data(), chunk.size());
  EXPECT_TRUE(failed) << "sending to a closed peer must fail, not kill the process";
  CloseSocket(c);
  CloseSocket(listener);
}
