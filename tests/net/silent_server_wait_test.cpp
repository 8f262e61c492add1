// A server that stops answering while its connection stays open (a frozen process): what
// a host that keeps asking sees, second by second of a fake clock, while the centre is
// turned by hand on the test's thread and the host's requests wait on a thread of their
// own.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "center/manage_center.h"
#include "net/command_request.h"
#include "net/net_state.h"
#include "net/online_handle.h"
#include "peer/test_peer.h"
#include "support/fake_clock.h"

namespace {

using qwlpeer::TestPeer;

constexpr int64_t kStart = 1000;          // the fake clock's second when the run starts
constexpr int64_t kLastAnswer = kStart + 2;  // the last heartbeat the server answers
constexpr int kPause = 10;                // the host's pause after each result

// One call of the host: the second it was made, its result and the second it returned.
struct Call {
  int64_t second;
  int result;
  int64_t returned;
};

// The host calls, pauses 10 s after each result and calls again, from `firstCall` on,
// against a server that answered its last heartbeat at kLastAnswer and nothing after.
class FrozenServerRun {
 public:
  FrozenServerRun() {
    peer_.SetRequestHandler([](const qwlpeer::Received&) { return std::vector<std::string>{}; });
    c_.SetServerAddress(peer_.Host(), peer_.Port());
    c_.SetUserAndPassword("admin", "123456");
  }
  ~FrozenServerRun() {
    c_.Close();  // releases a call that still waits
    if (call_.valid()) call_.wait();
  }

  // Logs in at kStart + 1; the heartbeat of kLastAnswer is answered; then the server is
  // silent.
  bool GoOnlineAndFreeze() {
    c_.Start();
    c_.Turn();  // connects
    if (!peer_.WaitForConnections(1, 2000)) return false;
    TurnAt(kStart + 1);
    if (!centretest::TurnUntil(c_, [&] { return c_.GetStatus() == kStatusOnline; })) return false;
    TurnAt(kLastAnswer);
    if (!centretest::TurnUntil(c_, [&] { return !peer_.Messages("ONLINE").empty() && c_.PendingCount() == 0; }))
      return false;
    peer_.SetOnlineMode(qwlpeer::OnlineMode::kIgnore);
    return true;
  }

  // Runs until the centre stopped by itself, then makes one more call.
  std::vector<Call> Host(int64_t firstCall) {
    std::vector<Call> calls;
    int64_t next = firstCall;
    std::optional<int64_t> inFlight;  // the second of the call that waits
    for (int64_t s = kLastAnswer + 1; s < kLastAnswer + 400; ++s) {
      TurnAt(s);
      if (c_.IsStopped()) {
        stoppedAt_ = s;
        break;
      }
      // A waiting call must still wait 20 s after it was made, and return the second after.
      if (inFlight && (s > *inFlight + VQNetManage::kReplyWaitSeconds || Returned())) {
        calls.push_back({*inFlight, Result(), s});
        inFlight.reset();
        next = s + kPause;
      }
      if (!inFlight && s == next) {
        if (Ask()) {
          inFlight = s;
        } else {
          calls.push_back({s, Result(), s});
          next = s + kPause;
        }
      }
    }
    c_.Close();
    if (inFlight) calls.push_back({*inFlight, Result(), clock_.Seconds()});
    Ask();
    calls.push_back({clock_.Seconds(), Result(), clock_.Seconds()});
    return calls;
  }

  std::optional<int64_t> StoppedAt() const { return stoppedAt_; }
  VQStopReason StopReason() const { return c_.GetStopReason(); }

 private:
  void TurnAt(int64_t second) {
    clock_.SetSeconds(second);
    c_.Turn();
  }
  // Starts a waited request: true when it went out and waits, false when it returned.
  bool Ask() {
    const size_t sent = peer_.Messages("GET").size();
    const int cseq = c_.NextCSeq();
    call_ = std::async(std::launch::async,
                       [this, cseq] { return c_.SendAndWait(VQCommandRequest().BuildGet(cseq, "UserList"), 3); });
    centretest::WaitFor([&] { return Returned() || peer_.Messages("GET").size() > sent; });
    return !Returned();
  }
  bool Returned() const { return call_.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }
  int Result() {
    // Long enough for a loaded machine: only a failing test waits it out.
    return call_.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? call_.get() : -100;
  }

  FakeClock clock_{kStart};
  TestPeer peer_;
  VQManageCenter c_;
  std::future<int> call_;
  std::optional<int64_t> stoppedAt_;
};

TEST(SilentServerThreads, AHostRequestGoesOnceTheServerHasAnsweredNothingForSixtySeconds) {
  // The first heartbeat that the server leaves unanswered goes out 21 s after the last
  // answered one (its 20 s must have passed), unless a host request is pending then.
  const int64_t firstBeat = kLastAnswer + VQOnlineHandle::kHeartbeatSeconds + 1;
  // The heartbeats fall at every phase of the host's calls; the silence begins with the
  // host's first request or with that heartbeat.
  std::vector<int64_t> firstCalls;
  for (int64_t first = kLastAnswer + 1; first <= firstBeat; ++first) firstCalls.push_back(first);
  firstCalls.push_back(firstBeat + 9);
  firstCalls.push_back(firstBeat + VQOnlineHandle::kHeartbeatSeconds);
  for (const int64_t first : firstCalls) {
    SCOPED_TRACE("first call at +" + std::to_string(first - kLastAnswer));
    FrozenServerRun run;
    ASSERT_TRUE(run.GoOnlineAndFreeze());
    const std::vector<Call> calls = run.Host(first);

    // The centre still ends 360 s after the last answered heartbeat.
    ASSERT_EQ(run.StoppedAt(), kLastAnswer + VQNetState::kIdleLimitSeconds + 1);
    EXPECT_EQ(run.StopReason(), VQStopReason::kHeartbeatLimit);
    const int64_t stop = *run.StoppedAt();

    // What each call must give, by the second it was made: "result/seconds it took".
    const int64_t silentSince = std::min(first, firstBeat);
    const auto expected = [&](int64_t second) {
      const int64_t waited = std::min(second + VQNetManage::kReplyWaitSeconds + 1, stop) - second;
      if (second >= stop) return "4/0";  // stopped: at once
      if (second == silentSince && first < firstBeat) return "4/21";  // the first request
      if (second <= silentSince + VQNetManage::kStaleSeconds) return "2/0";  // the busy rule
      // Sent: no reply within its 20 s, or the stop while it waited.
      return waited == 21 ? "4/21" : "4/until the stop";
    };
    std::string got;
    std::string wanted;
    int sentAfterTheSilence = 0;
    for (const Call& call : calls) {
      const std::string at = "+" + std::to_string(call.second - kLastAnswer) + " ";
      const int64_t took = call.returned - call.second;
      const bool untilStop = call.returned == stop && call.second < stop && took < 21;
      got += at + std::to_string(call.result) + "/" + (untilStop ? "until the stop" : std::to_string(took)) + "\n";
      wanted += at + expected(call.second) + "\n";
      if (call.second > silentSince + VQNetManage::kStaleSeconds && call.second < stop) ++sentAfterTheSilence;
    }
    EXPECT_EQ(got, wanted);
    EXPECT_GE(sentAfterTheSilence, 8) << "about every 31 s from 60 s after the silence began to the stop";
  }
}

}  // namespace
