/*
 * Runs a live session against a UDP sink on loopback and checks what each side receives. The
 * fixture starts the session and learns its port from the first keep-alive, so tests can send
 * datagrams back to it. Audio comes in through the owner callback, which stores copies under a
 * lock while the test waits on a condition variable. Keep-alive timing follows a fake clock that
 * the tests advance by hand, while the waits themselves run in real time with deadlines.
 */
#include "media/live_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/media_sinks.h"

namespace {

// The explicit length keeps the four trailing zero bytes: 8 letters and signs plus 4 zeros make
// 12. Without it the string would end at the first zero.
const std::string kKeepAlive("nat_open\0\0\0\0", 12);

// Keeps what the session hands over; a test waits for it with a deadline.
class RecordingOwner : public VQLiveAudioSink {
 public:
  void OnLiveAudio(const char* data, int len) override {
    std::lock_guard<std::mutex> hold(lock_);
    received_.emplace_back(data, static_cast<size_t>(len));
    arrived_.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate is tested under the lock before sleeping, so audio that came before the call
    // counts too. The result is false if fewer than count pieces are there after 5 seconds.
    return arrived_.wait_for(hold, std::chrono::seconds(5), [&] { return received_.size() >= count; });
  }
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> hold(lock_);
    return received_;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<std::string> received_;
};

// The filler is nonzero, so a header byte that slipped into the audio would show in a comparison.
std::string Datagram(const std::string& payload) { return std::string(12, '\x7f') + payload; }

// A session whose target is a UDP sink on 127.0.0.1; the session's port is known once its
// first keep-alive arrived.
class LiveSessionThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Port(), 0);
    session_.SetTarget("127.0.0.1", server_.Port(), 16000);
    ASSERT_EQ(session_.Start(), 0);
    ASSERT_TRUE(server_.WaitForDatagrams(1));
    session_port_ = server_.LastSenderPort();
  }

  FakeClock clock_;
  UdpSink server_;
  RecordingOwner owner_;
  // Declared after the owner, sink and clock, so it is destroyed before them; tests may end with
  // the session still running.
  VQLiveSession session_{&owner_};
  uint16_t session_port_ = 0;
};

TEST_F(LiveSessionThreads, SendsTheKeepAliveAtOnceAndEveryFiveSeconds) {
  EXPECT_EQ(server_.Datagrams(), std::vector<std::string>{kKeepAlive});
  clock_.AdvanceMs(4999);
  // At 4999 ms nothing may be sent, so this waits 300 ms of real time for a datagram that must not
  // come. One more millisecond makes the 5000.
  EXPECT_FALSE(server_.WaitForDatagrams(2, 300));
  clock_.AdvanceMs(1);
  ASSERT_TRUE(server_.WaitForDatagrams(2));
  clock_.Advance(5);
  ASSERT_TRUE(server_.WaitForDatagrams(3));
  EXPECT_EQ(server_.Datagrams(), std::vector<std::string>(3, kKeepAlive));
}

TEST_F(LiveSessionThreads, HandsTheBytesBehindTheFirstTwelveToTheOwner) {
  // The space also ends the hex escape; without it, the letters a and d would be read as further
  // hex digits.
  ASSERT_TRUE(server_.SendTo(session_port_, Datagram("\x01\x02 adpcm")));
  ASSERT_TRUE(server_.SendTo(session_port_, Datagram(std::string(256, '\x55'))));
  ASSERT_TRUE(owner_.WaitFor(2));
  EXPECT_EQ(owner_.Received(), (std::vector<std::string>{"\x01\x02 adpcm", std::string(256, '\x55')}));
}

TEST_F(LiveSessionThreads, IgnoresDatagramsOfTwelveBytesOrFewer) {
  ASSERT_TRUE(server_.SendTo(session_port_, std::string(12, 'a')));
  ASSERT_TRUE(server_.SendTo(session_port_, "short"));
  // Sent last as a marker: when its audio is there, a wrongly accepted earlier datagram would be
  // in the list as well.
  ASSERT_TRUE(server_.SendTo(session_port_, Datagram("x")));  // 13 bytes: one byte of audio
  ASSERT_TRUE(owner_.WaitFor(1));
  EXPECT_EQ(owner_.Received(), std::vector<std::string>{"x"});
}

constexpr uint32_t kOtherLoopback = 0x7F000002u;  // 127.0.0.2, another address of this host

TEST_F(LiveSessionThreads, IgnoresDatagramsFromAnotherPortAndKeepsItsPeer) {
  UdpSink stranger(kOtherLoopback, 0);
  ASSERT_NE(stranger.Port(), 0);
  ASSERT_TRUE(server_.SendTo(session_port_, Datagram("from the server")));
  ASSERT_TRUE(owner_.WaitFor(1));
  ASSERT_TRUE(stranger.SendTo(session_port_, Datagram("from a stranger")));
  // The session reads what is queued before it sends the keep-alive that is due.
  clock_.Advance(5);
  // The count includes the keep-alive from SetUp, so 2 means the next one still went to the
  // server.
  ASSERT_TRUE(server_.WaitForDatagrams(2));
  EXPECT_EQ(owner_.Received(), std::vector<std::string>{"from the server"});
  EXPECT_TRUE(stranger.Datagrams().empty());
}

TEST_F(LiveSessionThreads, TheSenderOfTheStreamBecomesThePeer) {
  // Unlike the stranger in the previous test, this sender shares the server's port and differs
  // only in address, and it is accepted.
  UdpSink moved(kOtherLoopback, server_.Port());  // the server's port at another address
  ASSERT_NE(moved.Port(), 0);
  ASSERT_TRUE(moved.SendTo(session_port_, Datagram("moved")));
  ASSERT_TRUE(owner_.WaitFor(1));
  clock_.Advance(5);
  ASSERT_TRUE(moved.WaitForDatagrams(1));
  EXPECT_EQ(moved.Datagrams(), std::vector<std::string>{kKeepAlive});
  EXPECT_EQ(server_.Datagrams().size(), 1u);
}

TEST_F(LiveSessionThreads, StopEndsTheThreadAndAStartedSessionRefusesASecondStart) {
  EXPECT_EQ(session_.Start(), -1);
  EXPECT_EQ(session_.Stop(), 0);
  EXPECT_EQ(session_.Stop(), 0);
  // A new start opens a new socket and sends its keep-alive at once.
  ASSERT_EQ(session_.Start(), 0);
  // The sink still holds the keep-alive of the first start, so the second start brings the count
  // to 2. The port is then read anew, because session_port_ belongs to the earlier socket.
  ASSERT_TRUE(server_.WaitForDatagrams(2));
  EXPECT_NE(server_.LastSenderPort(), 0);
  ASSERT_TRUE(server_.SendTo(server_.LastSenderPort(), Datagram("after the restart")));
  ASSERT_TRUE(owner_.WaitFor(1));
  EXPECT_EQ(owner_.Received(), std::vector<std::string>{"after the restart"});
}

TEST(LiveSession, SetTargetKeepsAtMost127CharactersOfTheHost) {
  VQLiveSession session(nullptr);
  const std::string longHost(300, 'h');
  session.SetTarget(longHost.c_str(), 9000, 32000);
  EXPECT_EQ(std::string(session.Host()), longHost.substr(0, 127));
  EXPECT_EQ(session.Port(), 9000);
  EXPECT_EQ(session.SampleRate(), 32000);
  session.SetTarget(nullptr, 1, 2);
  EXPECT_STREQ(session.Host(), "");
}

TEST(LiveSession, StartFailsForATargetThatCannotBeResolved) {
  VQLiveSession session(nullptr);
  session.SetTarget("no-such-host.invalid", 9000, 16000);
  EXPECT_EQ(session.Start(), -1);
  // The address is valid here, so port 0 alone makes the start fail.
  session.SetTarget("127.0.0.1", 0, 16000);
  EXPECT_EQ(session.Start(), -1);
  EXPECT_EQ(session.Stop(), 0);
}

TEST(LiveSessionDestroyThreads, DestroyingARunningSessionEndsItsThread) {
  UdpSink server;
  ASSERT_NE(server.Port(), 0);
  RecordingOwner owner;
  {
    // The inner scope ends the session without a Stop call, while the owner and the sink still
    // exist.
    VQLiveSession session(&owner);
    session.SetTarget("localhost", server.Port(), 16000);
    ASSERT_EQ(session.Start(), 0);
    ASSERT_TRUE(server.WaitForDatagrams(1));
  }
  EXPECT_EQ(server.Datagrams(), std::vector<std::string>{kKeepAlive});
}

}  // namespace
