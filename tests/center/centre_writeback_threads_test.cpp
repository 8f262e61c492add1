// Eight host threads add records, ask for the server's name, or delete schemes, on one
// centre at once. The centre refuses a request with 2 while another one waits, so most
// calls return 2; every call that returns 0 must write back what the reply to its own
// request carried, never what another thread's reply carried a moment later, and what
// the host hears of a reply must come from that reply's own request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "center/request_road.h"
#include "managercenter.h"

namespace {

using centretest::RequestRoadTest;
using qwlpeer::XmlBody;

constexpr int kHostThreads = 8;
constexpr int kCallsPerThread = 2000;

// The key of a thread's call: distinct for every call of the test, never 0.
int KeyOf(int thread, int call) { return thread * kCallsPerThread + call + 1; }

std::string KeyName(int key) { return "k" + std::to_string(key); }

// The key an add request carries in its name attribute `attribute` ("name=\"k<key>\""),
// -1 when it carries none.
int KeyInBody(const std::string& body, const std::string& attribute) {
  const std::string marker = attribute + "=\"k";
  const size_t at = body.find(marker);
  return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + marker.size());
}

// One family of adds: how a call names its record, and what the peer answers.
struct AddFamily {
  const char* name;
  const char* nameAttribute;  // where the request carries the record's name
  const char* replyElement;   // the record element of the reply
  const char* idAttribute;    // its id
  // One add of a record named after `key`; `*writtenId` gets the record's id afterwards.
  std::function<int(VQCenterHandle, int key, int* writtenId)> add;
};

// One add of a record of data type `type` named after `key`, whose id is `id`.
template <class Record, size_t kNameSize>
int AddNamed(VQCenterHandle h, int type, char (Record::*name)[kNameSize], int32_t Record::*id, int key, int* writtenId) {
  Record record{};
  std::strcpy(record.*name, KeyName(key).c_str());
  record.*id = -7;
  const int result = addData(h, type, &record);
  *writtenId = record.*id;
  return result;
}

const AddFamily kFamilies[] = {
    {"regions", "name", "Region", "id",
     [](VQCenterHandle h, int key, int* id) { return AddNamed(h, VQ_DATA_REGION, &VQRegion::name, &VQRegion::id, key, id); }},
    {"schemes", "SchemeName", "Scheme", "Id",
     [](VQCenterHandle h, int key, int* id) {
       return AddNamed(h, VQ_DATA_SCHEME, &VQScheme::SchemeName, &VQScheme::Id, key, id);
     }},
    {"play tasks", "name", "Task", "id",
     [](VQCenterHandle h, int key, int* id) { return AddNamed(h, VQ_DATA_PLAY_TASK, &QWLTask::name, &QWLTask::id, key, id); }},
};

// What the threads saw: successes, and successes whose write-back was wrong.
struct Tally {
  std::atomic<int> successes{0};
  std::atomic<int> wrong{0};
};

// Runs `call(thread, index)` kCallsPerThread times on each of kHostThreads threads.
void OnEveryThread(const std::function<void(int thread, int call)>& call) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kHostThreads; ++t) {
    threads.emplace_back([t, &call] {
      for (int n = 0; n < kCallsPerThread; ++n) call(t, n);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

using CentreWritebackThreads = RequestRoadTest;

TEST_F(CentreWritebackThreads, EveryAddWritesBackTheIdOfItsOwnReply) {
  for (const AddFamily& family : kFamilies) {
    SCOPED_TRACE(family.name);
    // The peer gives each add the id of the key in its request's name.
    road_.AnswerAll([&family](const qwlpeer::Message& request) {
      const int key = KeyInBody(request.body, family.nameAttribute);
      const std::string element = std::string("<") + family.replyElement + " " + family.idAttribute + "=\"" +
                                  std::to_string(key) + "\" />";
      return std::vector<std::string>{qwlpeer::BuildOkReply(request.CSeq(), {}, XmlBody(element))};
    });
    Tally tally;
    OnEveryThread([&](int thread, int call) {
      const int key = KeyOf(thread, call);
      int writtenId = 0;
      if (family.add(road_.Handle(), key, &writtenId) != kSendOk) return;
      ++tally.successes;
      if (writtenId != key) ++tally.wrong;
    });
    EXPECT_GT(tally.successes.load(), 0);
    EXPECT_EQ(tally.wrong.load(), 0) << "of " << tally.successes.load() << " adds that returned 0";
  }
}

TEST_F(CentreWritebackThreads, EveryServerNameIsTheNameOfItsOwnReply) {
  // The peer names itself after the CSeq of each request, so every reply's name differs.
  std::mutex sentMutex;
  std::set<std::string> sent;
  road_.AnswerAll([&](const qwlpeer::Message& request) {
    const std::string name = "srv-" + std::to_string(request.CSeq());
    {
      std::lock_guard<std::mutex> hold(sentMutex);
      sent.insert(name);
    }
    return std::vector<std::string>{
        qwlpeer::BuildOkReply(request.CSeq(), {}, XmlBody("<MachineName name=\"" + name + "\" />"))};
  });
  std::mutex namesMutex;
  std::multiset<std::string> names;
  OnEveryThread([&](int, int) {
    char* name = nullptr;
    if (getServerName(road_.Handle(), &name, 0) != kSendOk) return;
    std::lock_guard<std::mutex> hold(namesMutex);
    names.insert(name ? name : "(null)");
    std::free(name);
  });
  road_.AnswerAll(nullptr);  // the answer uses what this test holds
  // One request waits at a time, so each success had a reply of its own: every name
  // handed over is one the peer sent, and none is handed over twice.
  EXPECT_GT(names.size(), 0u);
  int wrong = 0;
  std::lock_guard<std::mutex> hold(sentMutex);
  for (auto it = names.begin(); it != names.end(); it = names.upper_bound(*it)) {
    const size_t copies = names.count(*it);
    if (sent.count(*it) == 0) wrong += static_cast<int>(copies);
    else wrong += static_cast<int>(copies) - 1;
  }
  EXPECT_EQ(wrong, 0) << "of " << names.size() << " names handed over";
}

// The ids the host's deleted-scheme callback heard, in order (on the run thread).
std::mutex g_deletedMutex;
std::vector<int> g_deletedIds;

void VQ_CALLBACK SchemeDeleted(int id) {
  std::lock_guard<std::mutex> hold(g_deletedMutex);
  g_deletedIds.push_back(id);
}

TEST_F(CentreWritebackThreads, EverySchemeDeleteTellsTheIdItsOwnRequestNamed) {
  // The peer answers every delete without a scheme, and notes the id each one named in
  // the order it answers them, which is the order the centre dispatches the replies.
  std::mutex namedMutex;
  std::vector<int> named;
  road_.AnswerAll([&](const qwlpeer::Message& request) {
    const std::string* id = request.Header("Id");
    {
      std::lock_guard<std::mutex> hold(namedMutex);
      named.push_back(id ? std::atoi(id->c_str()) : -1);
    }
    return std::vector<std::string>{qwlpeer::BuildOkReply(request.CSeq())};
  });
  {
    std::lock_guard<std::mutex> hold(g_deletedMutex);
    g_deletedIds.clear();
  }
  ASSERT_EQ(setCallbackHandle(road_.Handle(), VQ_CB_SCHEME_DELETED, reinterpret_cast<void*>(&SchemeDeleted)), 0);
  // The other threads' deletes are built, and sent or refused, while one waits.
  std::atomic<int> successes{0};
  OnEveryThread([&](int thread, int call) {
    if (delData(road_.Handle(), VQ_DATA_SCHEME, KeyOf(thread, call)) == kSendOk) ++successes;
  });
  road_.AnswerAll(nullptr);  // the answer uses what this test holds
  // Every delete sent was answered and its reply dispatched before its call returned.
  std::lock_guard<std::mutex> holdNamed(namedMutex);
  std::lock_guard<std::mutex> holdTold(g_deletedMutex);
  EXPECT_GT(successes.load(), 0);
  ASSERT_EQ(g_deletedIds.size(), named.size());
  int wrong = 0;
  for (size_t i = 0; i < named.size(); ++i) {
    if (g_deletedIds[i] != named[i]) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "of " << named.size() << " deletes answered";
}

TEST_F(CentreWritebackThreads, EveryClientTaskUpdateKeepsTheTypeOfItsOwnTask) {
  // Half the threads hand over client tasks of one type, half of the other; what an
  // update writes into a task (and sends) must be of that task's own type, whatever
  // another thread's task set meanwhile. The type is written before the busy test, so
  // every call counts, refused ones too.
  road_.AnswerAll([](const qwlpeer::Message& request) {
    return std::vector<std::string>{qwlpeer::BuildOkReply(request.CSeq(), {}, XmlBody("<Task id=\"3\" />"))};
  });
  std::atomic<int> successes{0};
  std::atomic<int> wrong{0};
  OnEveryThread([&](int thread, int) {
    const int32_t type = thread % 2 == 0 ? 26 : 27;
    QWLTask task{};
    task.type = type;
    if (updateData(road_.Handle(), VQ_DATA_CLIENT_TASK, &task) == kSendOk) ++successes;
    if (task.type != type) ++wrong;
  });
  road_.AnswerAll(nullptr);
  EXPECT_GT(successes.load(), 0);
  EXPECT_EQ(wrong.load(), 0) << "of " << kHostThreads * kCallsPerThread << " updates";
}

}  // namespace
