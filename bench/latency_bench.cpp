// What the host waits for, against the test peer on loopback, each figure beside its target:
//
//   request   one synchronous request with a small reply, from the call to its return
//             (median and p99)
//   burst     ten list requests right after the login, each posted once the previous
//             reply's list callback has run: the host's first screen, total time
//   online    runSystem until the status is 2 (the peer accepts the LOGIN at once)
//   stop      stopRunSystem until the run thread has ended (the centre deleted, its handle
//             unregistered), asked while the centre is idle, at a random moment 20 to
//             120 ms after its burst
//   screen    through the exports alone, against the small installation of scripts/demo
//             (36 terminals, 6 regions, 5 users): getDataList of the terminals, regions
//             and users, each asked once the previous list callback has run (median, worst)
//   updates   10,000 updateData calls that set a terminal's volume, one after the other,
//             each waiting for its reply: calls per second
//
// For the burst, online and stop, every round is a new centre: it is run, comes online,
// posts its burst and is stopped; each figure gives the median and the worst round.
// Every wait is on an event with a deadline: the library's callbacks, a receiver in the
// centre's table that hears the login reply, and the end of the run thread itself.
//
// Usage: bench_latency_bench [requests, default 1000] [rounds, default 20]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "managercenter.h"
#include "peer/fixture_installation.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"

using Clock = std::chrono::steady_clock;

// An event that happens some number of times, stamped when it happens; any thread waits
// for its n-th time with a deadline.
class Signal {
 public:
  void Notify() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ++count_;
      at_ = Clock::now();
    }
    changed_.notify_all();
  }
  int Count() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return count_;
  }
  // True once it has happened `count` times; `*at` gets the time it last happened.
  bool WaitFor(int count, std::chrono::milliseconds timeout, Clock::time_point* at = nullptr) const {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!changed_.wait_for(hold, timeout, [&] { return count_ >= count; })) return false;
    if (at) *at = at_;
    return true;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int count_ = 0;
  Clock::time_point at_;
};

// ===== Adapter: every contact with the library's internals ===============================
#include "center/manage_center.h"
#include "center/manager_table.h"
#include "managers/backup_mng.h"
#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/region_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/terminal_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"
#include "net/command_request.h"
#include "net/handle_registry.h"

namespace adapter {

// The centre of a handle that the bench holds.
VQManageCenter* CentreOf(VQCenterHandle h) {
  return dynamic_cast<VQManageCenter*>(VQHandleRegistry::GetInstance()->ConnectionOf(h));
}

// What a centre of the bench lets the host wait for.
struct Events {
  Signal online;       // the login reply was dispatched (status 2 by then)
  Signal replies;      // any reply was dispatched: an earlier request no longer blocks
  Signal threadEnded;  // the run thread ended, after it deleted the centre
  bool onlineSeen = false;
};

// Set on the run thread when it dispatches the login reply; its destructor runs when the
// run thread ends, after the centre was deleted.
struct ThreadEndHook {
  Signal* ended = nullptr;
  ~ThreadEndHook() {
    if (ended) ended->Notify();
  }
};
thread_local ThreadEndHook t_threadEnd;

// A receiver in the position of a manager the bench does not use: it owns the bench's request code, and
// hears the login and heartbeat replies after their handlers.
class Probe : public VQBaseMgr {
 public:
  Probe(VQManageCenter& centre, Events* events) : centre_(centre), events_(events) {
    SetOwnedCodes({0, kLoginRequestCode, kOnlineRequestCode});
  }
  void OnResponse(int code, const VQReceived&) override {
    if (code == kLoginRequestCode) {
      events_->onlineSeen = centre_.GetStatus() == kStatusOnline;
      t_threadEnd.ended = &events_->threadEnded;
      events_->online.Notify();
    }
    events_->replies.Notify();
  }
  void OnError(int) override { events_->replies.Notify(); }
  void OnItemDeleted(int) override {}

 private:
  VQManageCenter& centre_;
  Events* events_;
};

Events* g_nextEvents = nullptr;  // taken by the probe of the centre being made
int g_probeIndex = -1;
VQManagerFactories g_factories;

std::unique_ptr<VQBaseMgr> MakeProbe(VQManageCenter& centre) { return std::make_unique<Probe>(centre, g_nextEvents); }

// Every list callback of the burst lands here, with the number of rows it was given.
Signal g_listReplies;
std::atomic<int> g_lastListRows{-1};
template <class Record>
void VQ_CALLBACK OnList(const Record*, int count) {
  g_lastListRows = count;
  g_listReplies.Notify();
}
void VQ_CALLBACK OnSwitchList(const VQSwitchPowerList* list) { OnList<VQSwitchPower>(nullptr, list->count); }

// The list kinds, in the order of the host's first screen: the Data text of the request,
// the row element of the peer's reply, the request code.
struct ListKind {
  const char* data;
  const char* row;
  VQRequestCode code;
};
const ListKind kLists[] = {
    {"TerminalList", "Terminal", VQTerminalManage::kListCode},
    {"UserList", "User", VQUserManage::kListCode},
    {"BroadcastRegions", "Region", VQRegionManage::kListCode},
    {"CapList", "Cap", VQCaptrueManage::kListCode},
    {"SwitchPowerList", "SwitchPower", VQSwitchPowerManage::kListCode},
    {"MapsItemList", "MapsItem", YVTerminalMapsViewMgr::kListCode},
    {"CallStrategys", "CallStrategy", YVCallStrategyMgr::kListCode},
};
constexpr int kListKinds = sizeof kLists / sizeof kLists[0];

// The peer's list body for a request's Data, empty for any other request.
std::string ListBody(const std::string& data) {
  for (const ListKind& list : kLists) {
    if (data == list.data) {
      const std::string row = list.row;
      return qwlpeer::XmlBody("<" + data + "><" + row + " id=\"1\" name=\"Hall\" /><" + row +
                              " id=\"2\" name=\"Yard\" /></" + data + ">");
    }
  }
  return std::string();
}

// The peer answers every request at once: a list for a list request, else an empty 200 OK.
void ScriptPeer(qwlpeer::TestPeer& peer) {
  peer.SetRequestHandler([](const qwlpeer::Received& request) {
    const std::string* data = request.message.Header("Data");
    return std::vector<std::string>{
        qwlpeer::BuildOkReply(request.message.CSeq(), {}, data ? ListBody(*data) : std::string())};
  });
}

struct Centre {
  VQCenterHandle h = nullptr;
  Events events;
};

// A new centre set to log in to the peer, with the burst's list callbacks; not run.
std::unique_ptr<Centre> Make(const qwlpeer::TestPeer& peer) {
  if (g_probeIndex < 0) {
    g_factories = DefaultManagerFactories();
    g_probeIndex = VQBackupMng::kTableIndex;  // nothing the bench sends reaches the backup manager
    g_factories[g_probeIndex] = &MakeProbe;
    SetManagerFactoriesForTest(&g_factories);
  }
  auto centre = std::make_unique<Centre>();
  g_nextEvents = &centre->events;
  centre->h = initNetSystem();
  g_nextEvents = nullptr;
  if (!centre->h) return nullptr;
  setServerIpAndPort(centre->h, peer.Host(), peer.Port());
  setServerUserAndPassWord(centre->h, "admin", "123456");
  const VQManagerTable& t = CentreOf(centre->h)->Managers();
  t.Get<VQTerminalManage>(VQTerminalManage::kTableIndex)->SetCallbacks(&OnList<VQTerminal>, nullptr, nullptr);
  t.Get<VQUserManage>(VQUserManage::kTableIndex)->SetCallbacks(&OnList<VQUser>, nullptr, nullptr);
  t.Get<VQRegionManage>(VQRegionManage::kTableIndex)->SetCallbacks(&OnList<VQRegion>, nullptr, nullptr);
  t.Get<VQCaptrueManage>(VQCaptrueManage::kTableIndex)->SetCallbacks(&OnList<VQCap>, nullptr, nullptr);
  t.Get<VQSwitchPowerManage>(VQSwitchPowerManage::kTableIndex)->SetCallbacks(&OnSwitchList, nullptr, nullptr);
  t.Get<YVTerminalMapsViewMgr>(YVTerminalMapsViewMgr::kTableIndex)
      ->SetCallbacks(&OnList<YVTerminalMapsViewItem>, nullptr, nullptr);
  t.Get<YVCallStrategyMgr>(YVCallStrategyMgr::kTableIndex)->SetCallbacks(&OnList<YVCallStrategy>, nullptr, nullptr);
  return centre;
}

// runSystem; true once the login reply was dispatched with the status 2, `*at` its time.
bool BringOnline(Centre& c, Clock::time_point* at) {
  if (runSystem(c.h) != 0) return false;
  return c.events.online.WaitFor(1, std::chrono::seconds(10), at) && c.events.onlineSeen;
}

// One synchronous request with a small reply: 0 ok, 2 busy, else a failure.
int Request(Centre& c) {
  VQManageCenter* centre = CentreOf(c.h);
  return centre->SendAndWait(VQCommandRequest().BuildGet(centre->NextCSeq(), "Test"), 0);
}

// Posts the list request of kind `kind` (0 .. kListKinds-1): 0 sent, 2 busy, else a failure.
int PostList(Centre& c, int kind) {
  VQManageCenter* centre = CentreOf(c.h);
  return centre->PostRequest(VQCommandRequest().BuildGet(centre->NextCSeq(), kLists[kind].data), kLists[kind].code);
}

// The host's stop.
void Stop(Centre& c) { stopRunSystem(c.h); }

// True once the run thread of a centre that came online has ended, with the centre
// deleted and its handle unregistered; `*at` the time it ended.
bool WaitEnded(Centre& c, Clock::time_point* at) {
  return c.events.threadEnded.WaitFor(1, std::chrono::seconds(10), at) &&
         !VQHandleRegistry::GetInstance()->IsRegistered(c.h) && getSystemStauts(c.h) == -1;
}

}  // namespace adapter
// ===== End of the adapter ================================================================

namespace {

constexpr int kBurstRequests = 10;
constexpr int kUpdates = 10000;

// The host road's list callbacks, registered by code: each run counts once.
Signal g_hostLists;
template <class Record>
void VQ_CALLBACK OnHostList(const Record*, int) {
  g_hostLists.Notify();
}
void* HostListCallback(int code) {
  switch (code) {
    case VQ_CB_TERMINAL_LIST: return reinterpret_cast<void*>(&OnHostList<VQTerminal>);
    case VQ_CB_REGION_LIST: return reinterpret_cast<void*>(&OnHostList<VQRegion>);
    default: return reinterpret_cast<void*>(&OnHostList<VQUser>);
  }
}
constexpr auto kCallbackTimeout = std::chrono::seconds(5);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value below which `fraction` of the sorted samples lie (nearest rank).
double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  size_t rank = static_cast<size_t>(fraction * samples.size() + 0.999999);
  rank = std::max<size_t>(1, std::min(rank, samples.size()));
  return samples[rank - 1];
}

void Report(const char* what, const char* statistic, double value, double targetMs) {
  std::printf("  %-34s %-7s %10.3f ms   target <= %5.1f ms   %s\n", what, statistic, value, targetMs,
              value <= targetMs ? "met" : "OVER");
}

int Fail(const char* what) {
  std::fprintf(stderr, "latency_bench: %s\n", what);
  return 1;
}

// Waits until a reply of the centre was dispatched after `repliesBefore` of them: a
// request refused busy (the heartbeat in flight) can go then.
bool WaitUnblocked(adapter::Centre& c, int repliesBefore) {
  return c.events.replies.WaitFor(repliesBefore + 1, kCallbackTimeout);
}

}  // namespace

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  if (requests < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: %s [requests] [rounds]\n", argv[0]);
    return 2;
  }
  qwlpeer::TestPeer peer;
  if (!peer.Listening()) return Fail("the peer does not listen");
  adapter::ScriptPeer(peer);

  // --- One synchronous request, `requests` times on one centre ---
  std::vector<double> requestMs;
  int requestBusy = 0;
  {
    std::unique_ptr<adapter::Centre> c = adapter::Make(peer);
    if (!c) return Fail("no centre could be made");
    Clock::time_point online;
    if (!adapter::BringOnline(*c, &online)) return Fail("the centre did not come online");
    while (static_cast<int>(requestMs.size()) < requests) {
      const int repliesBefore = c->events.replies.Count();
      const Clock::time_point start = Clock::now();
      const int result = adapter::Request(*c);
      const Clock::time_point end = Clock::now();
      if (result == 2) {  // a heartbeat in flight: not timed, sent again once it is answered
        ++requestBusy;
        if (!WaitUnblocked(*c, repliesBefore)) return Fail("a busy connection was never freed");
        continue;
      }
      if (result != 0) return Fail("a request failed");
      requestMs.push_back(Ms(end - start));
    }
    adapter::Stop(*c);
    Clock::time_point ended;
    if (!adapter::WaitEnded(*c, &ended)) return Fail("the first centre did not end");
  }

  // --- Rounds: runSystem to online, the burst, the stop ---
  std::vector<double> onlineMs, burstMs, stopMs;
  int burstBusy = 0;
  std::minstd_rand random(0x4C41u);
  for (int round = 0; round < rounds; ++round) {
    std::unique_ptr<adapter::Centre> c = adapter::Make(peer);
    if (!c) return Fail("no centre could be made");
    const Clock::time_point run = Clock::now();
    Clock::time_point online;
    if (!adapter::BringOnline(*c, &online)) return Fail("a centre did not come online");
    onlineMs.push_back(Ms(online - run));

    const Clock::time_point burstStart = Clock::now();
    for (int i = 0; i < kBurstRequests; ++i) {
      const int listsBefore = adapter::g_listReplies.Count();
      for (;;) {
        const int repliesBefore = c->events.replies.Count();
        const int result = adapter::PostList(*c, i % adapter::kListKinds);
        if (result == 0) break;
        if (result != 2) return Fail("a list request failed");
        ++burstBusy;
        if (!WaitUnblocked(*c, repliesBefore)) return Fail("a busy connection was never freed");
      }
      if (!adapter::g_listReplies.WaitFor(listsBefore + 1, kCallbackTimeout)) {
        return Fail("a list callback did not run");
      }
      if (adapter::g_lastListRows != 2) return Fail("a list callback was not given the peer's two rows");
    }
    burstMs.push_back(Ms(Clock::now() - burstStart));

    // The host stops an idle centre at some moment, not in step with its last reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 120)(random)));
    const Clock::time_point stop = Clock::now();
    adapter::Stop(*c);
    Clock::time_point ended;
    if (!adapter::WaitEnded(*c, &ended)) return Fail("a stopped centre did not end");
    stopMs.push_back(Ms(ended - stop));
  }

  // --- The host's road through the exports, against the demo's installation ---
  qwlpeer::TestPeer installation;
  if (!installation.Listening()) return Fail("the installation's peer does not listen");
  qwlpeer::FixtureInstallation::Serve(installation);
  std::vector<double> screenMs;
  double updatesPerSecond = 0;
  int hostBusy = 0;
  {
    std::unique_ptr<adapter::Centre> c = adapter::Make(installation);
    if (!c) return Fail("no centre could be made");
    Clock::time_point online;
    if (!adapter::BringOnline(*c, &online)) return Fail("the centre did not come online");
    for (int code : {VQ_CB_TERMINAL_LIST, VQ_CB_REGION_LIST, VQ_CB_USER_LIST}) {
      if (setCallbackHandle(c->h, code, HostListCallback(code)) != 0) return Fail("a callback was refused");
    }
    // A call refused busy (a heartbeat in flight) goes again once a reply was dispatched.
    auto untilSent = [&](auto&& call) {
      for (;;) {
        const int repliesBefore = c->events.replies.Count();
        const int result = call();
        if (result != 2) return result;
        ++hostBusy;
        if (!WaitUnblocked(*c, repliesBefore)) return -1;
      }
    };
    for (int round = 0; round < rounds * 5; ++round) {
      const Clock::time_point start = Clock::now();
      for (int type : {VQ_DATA_TERMINAL, VQ_DATA_REGION, VQ_DATA_USER}) {
        const int listsBefore = g_hostLists.Count();
        if (untilSent([&] { return getDataList(c->h, type); }) != 0) return Fail("a list request failed");
        if (!g_hostLists.WaitFor(listsBefore + 1, kCallbackTimeout)) return Fail("a list callback did not run");
      }
      screenMs.push_back(Ms(Clock::now() - start));
    }
    VQTerminal terminal{};
    terminal.head.id = 7;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kUpdates; ++i) {
      terminal.volume = i % 101;
      if (untilSent([&] { return updateData(c->h, VQ_DATA_TERMINAL_VOLUME, &terminal); }) != 0) {
        return Fail("an update failed");
      }
    }
    updatesPerSecond = kUpdates / (Ms(Clock::now() - start) / 1000.0);
    adapter::Stop(*c);
    Clock::time_point ended;
    if (!adapter::WaitEnded(*c, &ended)) return Fail("the host road's centre did not end");
  }

  std::printf("latency against the test peer on loopback: %d requests, %d rounds\n", requests, rounds);
  Report("one synchronous request", "median", Percentile(requestMs, 0.5), 1.0);
  Report("one synchronous request", "p99", Percentile(requestMs, 0.99), 1.0);
  Report("burst of ten list requests", "median", Percentile(burstMs, 0.5), 10.0);
  Report("burst of ten list requests", "worst", Percentile(burstMs, 1.0), 10.0);
  Report("runSystem to online", "median", Percentile(onlineMs, 0.5), 5.0);
  Report("runSystem to online", "worst", Percentile(onlineMs, 1.0), 5.0);
  Report("stopRunSystem to run thread end", "median", Percentile(stopMs, 0.5), 5.0);
  Report("stopRunSystem to run thread end", "worst", Percentile(stopMs, 1.0), 5.0);
  std::printf("  %-34s %-7s %10.3f ms\n", "first screen through the exports", "median", Percentile(screenMs, 0.5));
  std::printf("  %-34s %-7s %10.3f ms\n", "first screen through the exports", "worst", Percentile(screenMs, 1.0));
  std::printf("  %-34s %-7s %10.0f calls/s\n", "updateData of a terminal's volume", "rate", updatesPerSecond);
  if (hostBusy > 0) std::printf("  refused busy on the host road, then sent again: %d calls\n", hostBusy);
  if (requestBusy + burstBusy > 0) {
    std::printf(
        "  refused busy while a heartbeat was in flight, then sent again: %d requests (not timed), "
        "%d list requests (inside their burst)\n",
        requestBusy, burstBusy);
  }
  return 0;
}
