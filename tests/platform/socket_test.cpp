#include "platform/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/wake_event.h"
#include "support/full_listener.h"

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

// The steps of a connect end as the server decides: accepted, refused.
TEST(Socket, ConnectStepsEndAsTheServerDecides) {
  uint16_t port = 0;
  const int listener = TcpListenLoopback(&port);
  ASSERT_NE(listener, kNoSocket);
  const int accepted = TcpConnectBegin(0x7F000001u, port);
  ASSERT_NE(accepted, kNoSocket);
  EXPECT_EQ(WaitConnected(accepted, -1, 5000), ConnectWait::kConnected);
  EXPECT_TRUE(TcpConnectFinish(accepted, true, false));
  EXPECT_TRUE(SendAll(accepted, "x", 1));
  CloseSocket(accepted);
  CloseSocket(listener);

  // Port 1 of 127.0.0.1 has no listener: refused at once or by the wait.
  const int refused = TcpConnectBegin(0x7F000001u, 1);
  if (refused != kNoSocket) {
    EXPECT_EQ(WaitConnected(refused, -1, 5000), ConnectWait::kFailed);
    CloseSocket(refused);
  }
  EXPECT_EQ(TcpConnectBegin(0, 80), kNoSocket);
}

// A connect that the server does not complete waits until its time runs out, or until
// the wake event is signalled, which the connect outlives.
TEST(SocketThreads, AHangingConnectEndsByItsTimeOrTheWakeEvent) {
  FullListener full;
  ASSERT_TRUE(full.HoldsAConnect()) << "a connect to a listener with a full queue must wait on this machine";
  const int s = TcpConnectBegin(FullListener::kLoopback, full.Port());
  ASSERT_NE(s, kNoSocket);
  EXPECT_EQ(WaitConnected(s, -1, 100), ConnectWait::kFailed);

  WakeEvent wake;
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    wake.Signal();
  });
  EXPECT_EQ(WaitConnected(s, wake.Descriptor(), 10000), ConnectWait::kWoken);
  signaller.join();
  wake.Clear();
  EXPECT_EQ(WaitConnected(s, wake.Descriptor(), 100), ConnectWait::kFailed);
  CloseSocket(s);
}
