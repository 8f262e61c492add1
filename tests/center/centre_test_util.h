// Helpers of the manage-centre tests: real-time waits, a centre started against the test
// peer through the C interface, and managers that record what reaches them.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "center/manage_center.h"
#include "center/manager_table.h"
#include "managercenter.h"
#include "net/handle_registry.h"
#include "peer/test_peer.h"
#include "platform/lock.h"

namespace centretest {

// Polls `done` in real time (also while a fake clock stands still).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Turns a centre that the test runs by hand (after its Start) until `done` holds (true)
// or about `timeoutMs` of real time passed (false).
inline bool TurnUntil(VQManageCenter& centre, const std::function<bool()>& done, int timeoutMs = 3000) {
  return WaitFor(
      [&] {
        if (done()) return true;
        centre.Turn();
        return done();
      },
      timeoutMs);
}

// The run thread has deleted the centre. The exports answer -1 a little earlier, from the
// moment the centre closes, while its run thread still deletes it.
inline bool WaitUntilGone(VQCenterHandle h, int timeoutMs = 5000) {
  return WaitFor([h] { return !VQHandleRegistry::GetInstance()->IsRegistered(h); }, timeoutMs) &&
         getSystemStauts(h) == -1;
}

// The centre that a handle names, without a hold; null for a handle of no centre.
inline VQManageCenter* CentreOf(VQCenterHandle h) {
  return dynamic_cast<VQManageCenter*>(VQHandleRegistry::GetInstance()->ConnectionOf(h));
}

// The handle of a registered centre.
inline VQCenterHandle HandleOf(const VQNetManage& centre) { return VQHandleRegistry::GetInstance()->HandleOf(&centre); }

// A port on 127.0.0.1 where nobody listens: below 1024, where no test binds, so no
// ephemeral listener of a test running alongside can take it.
inline uint16_t ClosedPort() { return 1; }

// A centre made through the C interface and set to log in to the peer as admin; not run.
inline VQCenterHandle NewCentreFor(const qwlpeer::TestPeer& peer, const char* user = "admin",
                                   const char* password = "123456") {
  VQCenterHandle h = initNetSystem();
  if (!h) return nullptr;
  setServerIpAndPort(h, peer.Host(), peer.Port());
  setServerUserAndPassWord(h, user, password);
  return h;
}

// A centre that is never run; the test deletes it, as nothing else would.
struct UnrunCentre {
  VQCenterHandle h = initNetSystem();
  UnrunCentre() = default;
  ~UnrunCentre() { delete CentreOf(h); }
  UnrunCentre(const UnrunCentre&) = delete;
  UnrunCentre& operator=(const UnrunCentre&) = delete;
};

// Thread-safe list of events, in order.
class EventLog {
 public:
  void Add(std::string event) {
    std::lock_guard<std::mutex> hold(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> Events() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return events_;
  }
  // The events that start with `prefix`, in order.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : Events()) {
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// The log every recording manager writes to.
inline EventLog& ManagerLog() {
  static EventLog log;
  return log;
}

// The events that the recording manager at `index` logged, without its position.
inline std::vector<std::string> EventsOf(int index) {
  const std::string prefix = std::to_string(index) + " ";
  std::vector<std::string> out;
  for (const std::string& e : ManagerLog().Matching(prefix)) out.push_back(e.substr(prefix.size()));
  return out;
}

// What the recording manager of a position takes (VQBaseMgr); by default nothing but the
// deletions without a Type.
struct RecorderTakes {
  std::vector<int> codes;
  std::vector<int> roots;  // VQMsgCheckType
  std::vector<std::string> dataNames;
  std::string tag;
};

// The positions whose recording managers take more (set before the centre is made).
inline std::map<int, RecorderTakes>& RecordersTake() {
  static std::map<int, RecorderTakes> takes;
  return takes;
}

// The recording manager at `index` owns `codes`.
inline std::map<int, RecorderTakes> OwnerAt(int index, std::vector<int> codes) {
  return {{index, RecorderTakes{std::move(codes), {}, {}, {}}}};
}

// Every root a push can have.
inline std::vector<int> AllRoots() {
  std::vector<int> roots;
  for (int root = 0; root <= kVQMsgNone; ++root) roots.push_back(root);
  return roots;
}

// A manager that logs "<index> <event>" for every event that reaches it, with its
// construction and its destruction (where it also logs the centre's status and the
// deleting thread). It takes what RecordersTake says for its position.
class RecordingManager : public VQBaseMgr {
 public:
  RecordingManager(int index, VQManageCenter& centre) : index_(index), centre_(centre) {
    const auto takes = RecordersTake().find(index);
    if (takes != RecordersTake().end()) {
      const RecorderTakes& t = takes->second;
      SetOwnedCodes(t.codes.data(), static_cast<int>(t.codes.size()));
      SetPushRoots(t.roots);
      SetPushDataNames(t.dataNames);
      SetTag(t.tag);
    }
    Log("made");
  }
  ~RecordingManager() override {
    Log("destroyed status " + std::to_string(centre_.GetStatus()) + " thread " +
        std::to_string(platform::CurrentThreadId()));
  }

  void OnResponse(int code, const VQReceived& reply) override {
    Log("response " + std::to_string(code) + (reply.body.empty() ? "" : " " + reply.body));
  }
  void OnPush(const VQReceived& push) override {
    Log(push.data.empty() ? "pushdata " + push.body : "push " + push.data + " " + push.body);
  }
  void OnError(int code) override { Log("error " + std::to_string(code)); }
  void OnDelete(int id) override {
    Log("delete " + GetTag() + " " + std::to_string(id));
    VQBaseMgr::OnDelete(id);
  }
  void OnItemDeleted(int id) override { Log("deleted " + std::to_string(id)); }

 private:
  void Log(const std::string& event) { ManagerLog().Add(std::to_string(index_) + " " + event); }

  const int index_;
  VQManageCenter& centre_;
};

// The factory of a recording manager (or one derived from it) at `Index`.
template <int Index, class Recorder = RecordingManager>
std::unique_ptr<VQBaseMgr> MakeRecorder(VQManageCenter& centre) {
  return std::make_unique<Recorder>(Index, centre);
}

template <int... Index>
VQManagerFactories RecorderFactories(std::integer_sequence<int, Index...>) {
  return VQManagerFactories{&MakeRecorder<Index>...};
}

// While it lives, every new centre's table holds a recording manager at each position, or
// at the positions of `replaced` the manager of the factory given there. The recording
// managers of the positions of `takes` take what is given there.
class RecordingTable {
 public:
  explicit RecordingTable(std::initializer_list<std::pair<int, VQManagerFactory>> replaced = {},
                          std::map<int, RecorderTakes> takes = {})
      : factories_(RecorderFactories(std::make_integer_sequence<int, kManagerCount>())) {
    for (const auto& [index, factory] : replaced) factories_[index] = factory;
    for (auto& [index, what] : takes) RecordersTake()[index] = std::move(what);
    ManagerLog().Clear();
    SetManagerFactoriesForTest(&factories_);
  }
  ~RecordingTable() {
    SetManagerFactoriesForTest(nullptr);
    RecordersTake().clear();
  }

 private:
  VQManagerFactories factories_;
};

// The events "<index> <what>" of all 26 positions in table order.
inline std::vector<std::string> InTableOrder(const std::string& what) {
  std::vector<std::string> out;
  for (int i = 0; i < kManagerCount; ++i) out.push_back(std::to_string(i) + " " + what);
  return out;
}

}  // namespace centretest
