// The client task's file stream over TCP when a unit does not go whole: a server that
// stops reading, or one that goes away. The stream and its session end, the host hears
// of it (state 1), and no later unit starts inside the cut one.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "managers/msg_check.h"
#include "media/client_task_mgr.h"
#include "media/mp3_task_fixture.h"
#include "net/command_request.h"
#include "platform/socket.h"
#include "support/media_sinks.h"

namespace {

using media_test::kMp3FrameBytes;
using media_test::Mp3Task;

struct StateLog {
  static void VQ_CALLBACK State(int event) {
    std::lock_guard<std::mutex> hold(mutex);
    events.push_back(event);
    changed.notify_all();
  }
  static void VQ_CALLBACK MediaIndex(int) {
    std::lock_guard<std::mutex> hold(mutex);
    ++indexes;
    changed.notify_all();
  }
  // True once the file's end was told (every frame went), false after `timeoutMs`.
  static bool WaitForTheEndOfTheFile(int timeoutMs) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return indexes > 0; });
  }
  static bool WaitForEvents(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return events.size() >= count; });
  }
  static std::vector<int> Events() {
    std::lock_guard<std::mutex> hold(mutex);
    return events;
  }
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline std::vector<int> events;
  static inline int indexes = 0;
};

class ClientTaskTcpStreamThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> hold(StateLog::mutex);
      StateLog::events.clear();
      StateLog::indexes = 0;
    }
    mgr_.SetTaskStateCallback(&StateLog::State);
    mgr_.SetMediaIndexCallback(&StateLog::MediaIndex);
  }


  void PushTcpStream(int port) {
    const std::string body = std::string(VQCommandRequest::kXmlDeclaration) + "<ClientTask Server=\"" +
                             std::to_string(port) + "\" SocketMode=\"TCP\" />";
    const std::string data = "ClientTask";
    mgr_.OnPush(VQParsedBody(body, data));
  }

  VQClientTaskMgr mgr_{[] { return std::string("127.0.0.1"); }};
};

// Unit i of the host's: 64 KiB of the byte i + 1.
std::string HostUnit(int i) { return std::string(1 << 16, static_cast<char>(i + 1)); }

// The host sends 64 KiB units to a server that stops reading: the unit that does not go
// within the send's bound fails and ends the stream and the file session; later units
// send nothing. What the server reads, once it reads again, is the file's frames, whole
// units, the piece of the cut one, and the end of the stream.
TEST_F(ClientTaskTcpStreamThreadsTest, AHostUnitThatDidNotGoWholeEndsTheStreamAndTheSession) {
  BareTcpListener listener;
  ASSERT_NE(listener.Port(), 0);
  const Mp3Task mp3(3);
  mgr_.SetClientTask(&mp3.Task());
  PushTcpStream(listener.Port());
  ASSERT_EQ(StateLog::Events(), std::vector<int>{0});
  const int server = listener.Accept();
  ASSERT_GE(server, 0);
  ASSERT_TRUE(StateLog::WaitForTheEndOfTheFile(5000));

  int units = 0;
  int failed = 0;
  for (; units < 4096; ++units) {  // 256 MiB: far more than the connection holds
    const std::string unit = HostUnit(units);
    const auto start = std::chrono::steady_clock::now();
    failed = mgr_.SendMedia(unit.data(), static_cast<int>(unit.size()));
    // A unit that waited out the send's bound of 3 s is the cut one, whatever it gave.
    if (failed != 0 || std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2900)) break;
  }
  EXPECT_EQ(failed, -1);
  ASSERT_TRUE(StateLog::WaitForEvents(2, 5000));
  EXPECT_EQ(StateLog::Events(), (std::vector<int>{0, 1}));
  EXPECT_EQ(mgr_.PlayClientMedia(), -1);  // no file session any more

  std::string stream;
  std::thread reader([&] { stream = ReadUntilClosed(server, 10000); });
  for (int i = 1; i <= 3; ++i) {
    const std::string unit = HostUnit(units + i);
    EXPECT_EQ(mgr_.SendMedia(unit.data(), static_cast<int>(unit.size())), 0);  // no stream: nothing goes
  }
  PushTcpStream(0);  // the end of the task
  reader.join();
  platform::CloseSocket(server);

  const std::string frames = mp3.FrameBytes();
  ASSERT_EQ(stream.compare(0, frames.size(), frames), 0);
  size_t at = frames.size();
  int whole = 0;
  while (at + HostUnit(0).size() <= stream.size() && stream.compare(at, HostUnit(0).size(), HostUnit(whole)) == 0) {
    at += HostUnit(0).size();
    ++whole;
  }
  EXPECT_EQ(whole, units);
  const std::string rest = stream.substr(at);
  EXPECT_LT(rest.size(), HostUnit(0).size());
  EXPECT_EQ(rest, HostUnit(units).substr(0, rest.size())) << "bytes of a later unit follow the cut one";
}

// The server takes the first frame and goes away: the session's next frame that cannot
// go ends the stream and the session, and the host hears of it.
TEST_F(ClientTaskTcpStreamThreadsTest, ASessionFrameThatCannotGoEndsTheStreamAndTheSession) {
  BareTcpListener listener;
  ASSERT_NE(listener.Port(), 0);
  const Mp3Task mp3(400);  // about 10 s of frames
  mgr_.SetClientTask(&mp3.Task());
  PushTcpStream(listener.Port());
  const int server = listener.Accept();
  ASSERT_GE(server, 0);
  char first[kMp3FrameBytes];
  size_t got = 0;
  while (got < sizeof first && platform::WaitReadable(server, 5000) > 0) {
    const long n = platform::ReceiveSome(server, first + got, sizeof first - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ASSERT_EQ(got, sizeof first);
  platform::CloseSocket(server);

  ASSERT_TRUE(StateLog::WaitForEvents(2, 5000));
  EXPECT_EQ(StateLog::Events(), (std::vector<int>{0, 1}));
  EXPECT_EQ(mgr_.PlayClientMedia(), -1);
  EXPECT_TRUE(mgr_.WaitForSessionsToEnd(5000));
}

}  // namespace
