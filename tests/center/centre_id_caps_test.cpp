// The lists that the host hands in: at most 65,536 entries of one list are written (a
// user's id lists 65,535, a fire input's regions 16); a longer list, or a null array with
// a positive count, is refused with -1 and nothing leaves, while a null array with a count
// of 0 goes as an empty list. No request longer than the 16 MiB the library accepts from
// the server is sent either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "center/request_road.h"
#include "managercenter.h"
#include "managers/task_record.h"

namespace {

using centretest::RequestRoadTest;

constexpr int kCap = 65536;

// Ids of seven digits, so that each takes eight bytes of the request with its comma.
std::vector<int32_t> ManyIds(size_t count) {
  std::vector<int32_t> ids(count);
  for (size_t i = 0; i < count; ++i) ids[i] = 1000000 + static_cast<int32_t>(i % 1000000);
  return ids;
}

int AlarmOn(VQCenterHandle h, int32_t* mics, int micCount, int32_t* terms, int termCount) {
  VQMicAlarm alarm{};
  alarm.IsAlarm = 1;
  alarm.micIds = mics;
  alarm.micCount = micCount;
  alarm.termIds = terms;
  alarm.termCount = termCount;
  return updateData(h, VQ_DATA_MIC_ALARM, &alarm);
}

size_t Occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// The entries the request carries; null for a list that the server does not learn.
using EntryCount = size_t (*)(const std::string& raw);
// Ids joined by commas in an attribute or the Option header (each id of ManyIds starts
// with "10").
size_t Joined(const std::string& raw) {
  return Occurrences(raw, ",10") + Occurrences(raw, "\"10") + Occurrences(raw, "Option: 10");
}
size_t IdRows(const std::string& raw) { return Occurrences(raw, "<t id="); }
size_t TaskRows(const std::string& raw) { return Occurrences(raw, "<t i="); }
size_t ExecRows(const std::string& raw) { return Occurrences(raw, "<e i="); }
size_t FireTerminalRows(const std::string& raw) { return Occurrences(raw, "<Term i="); }
size_t FireRegionRows(const std::string& raw) { return Occurrences(raw, "<r i="); }

// The host's lists of a kind, each of `count` entries whose first ones are `ids` (null
// stays null).
template <class T>
std::vector<T> Rows(const int32_t* ids, int count) {
  return ids ? std::vector<T>(static_cast<size_t>(count)) : std::vector<T>();
}

// A play task (or the client task, type 26) holding one list.
enum class TaskList { kTerminals, kFiles, kExec };
int SendTask(VQCenterHandle h, int (*send)(VQCenterHandle, int, void*), int type, TaskList which, int32_t* ids,
             int count) {
  std::vector<QWLFile> files = Rows<QWLFile>(ids, which == TaskList::kFiles ? count : 0);
  std::vector<QWLTaskExecEntry> exec = Rows<QWLTaskExecEntry>(ids, which == TaskList::kExec ? count : 0);
  QWLTask task{};
  tasks::InitTask(task);
  task.type = 26;
  switch (which) {
    case TaskList::kTerminals:
      task.terminal_ids = ids;
      task.terminal_count = static_cast<uint32_t>(count);
      break;
    case TaskList::kFiles:
      task.files = ids ? files.data() : nullptr;
      task.file_count = static_cast<uint32_t>(count);
      break;
    case TaskList::kExec:
      task.exec = ids ? exec.data() : nullptr;
      task.exec_count = static_cast<uint32_t>(count);
      break;
  }
  return send(h, type, &task);
}

int SendRegion(int (*send)(VQCenterHandle, int, void*), VQCenterHandle h, int32_t* ids, int count) {
  VQRegion region{};
  region.id = 1;
  std::strcpy(region.name, "hall");
  region.ids = ids;
  region.count = count;
  return send(h, VQ_DATA_REGION, &region);
}

int SendStrategy(int (*send)(VQCenterHandle, int, void*), VQCenterHandle h, int32_t* ids, int count) {
  YVCallStrategy strategy{};
  strategy.id = 1;
  strategy.ids = ids;
  strategy.count = count;
  return send(h, VQ_DATA_CALL_STRATEGY, &strategy);
}

int SendUser(int (*send)(VQCenterHandle, int, void*), VQCenterHandle h, int32_t* ids, int count) {
  VQUser user{};
  user.id = 3;
  user.lv = 1;
  user.termIds = ids;
  user.termCount = count;
  return send(h, VQ_DATA_USER, &user);
}

int SendFire(VQCenterHandle h, bool regions, int32_t* ids, int count) {
  std::vector<VQFireRegion> rows(regions ? static_cast<size_t>(count) : 1);
  VQFire fire{};
  fire.head.id = 7;
  if (regions) {
    fire.regions = ids ? rows.data() : nullptr;
    fire.regionCount = count;
  } else {
    rows[0].task.terminal_ids = ids;
    rows[0].task.terminal_count = static_cast<uint32_t>(count);
    fire.regions = rows.data();
    fire.regionCount = 1;
  }
  return updateData(h, VQ_DATA_FIRE, &fire);
}

struct IdListRequest {
  const char* name;
  std::function<int(VQCenterHandle, int32_t* ids, int count)> send;
  EntryCount entries = &Joined;
  int cap = kCap;
};

const IdListRequest kRequests[] = {
    {"micBroadcast", [](VQCenterHandle h, int32_t* ids, int count) { return micBroadcast(h, 2, ids, count); }},
    {"setTaskTerminalVolumn",
     [](VQCenterHandle h, int32_t* ids, int count) { return setTaskTerminalVolumn(h, ids, count, 40); }},
    {"the alarm's microphones",
     [](VQCenterHandle h, int32_t* ids, int count) { return AlarmOn(h, ids, count, nullptr, 0); }},
    {"the alarm's terminals",
     [](VQCenterHandle h, int32_t* ids, int count) { return AlarmOn(h, nullptr, 0, ids, count); }},
    {"a microphone's terminals",
     [](VQCenterHandle h, int32_t* ids, int count) {
       VQMic mic{};
       mic.head.id = 4;
       mic.terms = ids;
       mic.termCount = count;
       return updateData(h, VQ_DATA_MIC, &mic);
     }},
    {"region add", [](VQCenterHandle h, int32_t* ids, int count) { return SendRegion(addData, h, ids, count); },
     &IdRows},
    {"region update", [](VQCenterHandle h, int32_t* ids, int count) { return SendRegion(updateData, h, ids, count); },
     &IdRows},
    {"call strategy add",
     [](VQCenterHandle h, int32_t* ids, int count) { return SendStrategy(addData, h, ids, count); }, &IdRows},
    {"call strategy update",
     [](VQCenterHandle h, int32_t* ids, int count) { return SendStrategy(updateData, h, ids, count); }, &IdRows},
    {"user add", [](VQCenterHandle h, int32_t* ids, int count) { return SendUser(addData, h, ids, count); },
     &TaskRows, 65535},
    {"user update", [](VQCenterHandle h, int32_t* ids, int count) { return SendUser(updateData, h, ids, count); },
     &TaskRows, 65535},
    {"play task add: terminals",
     [](VQCenterHandle h, int32_t* ids, int count) {
       return SendTask(h, addData, VQ_DATA_PLAY_TASK, TaskList::kTerminals, ids, count);
     },
     &TaskRows},
    {"play task add: files",
     [](VQCenterHandle h, int32_t* ids, int count) {
       return SendTask(h, addData, VQ_DATA_PLAY_TASK, TaskList::kFiles, ids, count);
     },
     [](const std::string& raw) { return Occurrences(raw, "<f i="); }},
    {"play task add: exec rows",
     [](VQCenterHandle h, int32_t* ids, int count) {
       return SendTask(h, addData, VQ_DATA_PLAY_TASK, TaskList::kExec, ids, count);
     },
     &ExecRows},
    {"play task update: terminals",
     [](VQCenterHandle h, int32_t* ids, int count) {
       return SendTask(h, updateData, VQ_DATA_PLAY_TASK, TaskList::kTerminals, ids, count);
     },
     &TaskRows},
    {"client task: terminals",
     [](VQCenterHandle h, int32_t* ids, int count) {
       return SendTask(h, updateData, VQ_DATA_CLIENT_TASK, TaskList::kTerminals, ids, count);
     },
     &TaskRows},
    {"client task: files, which the server does not learn",
     [](VQCenterHandle h, int32_t* ids, int count) {
       return SendTask(h, updateData, VQ_DATA_CLIENT_TASK, TaskList::kFiles, ids, count);
     },
     nullptr},
    {"fire update: a region's terminals",
     [](VQCenterHandle h, int32_t* ids, int count) { return SendFire(h, false, ids, count); }, &FireTerminalRows},
    {"fire update: regions", [](VQCenterHandle h, int32_t* ids, int count) { return SendFire(h, true, ids, count); },
     &FireRegionRows, VQ_MAX_FIRE_REGIONS},
};

class CentreIdCapsThreads : public RequestRoadTest {
 protected:
  void SetUp() override {
    RequestRoadTest::SetUp();
    road_.AnswerAllWith(true);
  }

  // The requests the peer holds once a microphone call sent after them has come, without
  // those calls: a request refused unsent adds none.
  std::vector<qwlpeer::Message> SentBeforeABarrier() {
    const size_t before = road_.Requests().size();
    EXPECT_EQ(micCall(road_.Handle(), 2, 3), kSendOk);
    EXPECT_TRUE(road_.WaitForRequests(before + 1));
    std::vector<qwlpeer::Message> requests;
    for (qwlpeer::Message& request : road_.Requests()) {
      const std::string* data = request.Header("Data");
      if (!data || *data != "MicCall") requests.push_back(std::move(request));
    }
    return requests;
  }
};

TEST_F(CentreIdCapsThreads, AListOfAtMostTheCapIsSentWholeALongerOneNotAtAll) {
  std::vector<int32_t> ids = ManyIds(kCap + 1);
  for (const IdListRequest& request : kRequests) {
    SCOPED_TRACE(request.name);
    const size_t before = SentBeforeABarrier().size();
    EXPECT_EQ(request.send(road_.Handle(), ids.data(), request.cap), kSendOk);
    std::vector<qwlpeer::Message> sent = SentBeforeABarrier();
    ASSERT_EQ(sent.size(), before + 1);
    if (request.entries) EXPECT_EQ(request.entries(sent.back().raw), static_cast<size_t>(request.cap)) << "every entry";

    EXPECT_EQ(request.send(road_.Handle(), ids.data(), request.cap + 1), -1);
    EXPECT_EQ(SentBeforeABarrier().size(), before + 1) << "nothing sent";
  }
}

TEST_F(CentreIdCapsThreads, ANullArrayIsRefusedWithEntriesAndAnEmptyListWithout) {
  for (const IdListRequest& request : kRequests) {
    SCOPED_TRACE(request.name);
    const size_t before = SentBeforeABarrier().size();
    EXPECT_EQ(request.send(road_.Handle(), nullptr, 3), -1);
    EXPECT_EQ(SentBeforeABarrier().size(), before) << "nothing sent";

    EXPECT_EQ(request.send(road_.Handle(), nullptr, 0), kSendOk);
    std::vector<qwlpeer::Message> sent = SentBeforeABarrier();
    ASSERT_EQ(sent.size(), before + 1);
    if (request.entries) EXPECT_EQ(request.entries(sent.back().raw), 0u);
  }
}

TEST_F(CentreIdCapsThreads, ARequestLongerThanSixteenMebibytesIsNotSent) {
  // A play task with as many files as a list may hold, each with the longest path: about
  // 19 MB of file rows in its add.
  std::vector<QWLFile> files(kCap);
  for (size_t i = 0; i < files.size(); ++i) {
    files[i].i = static_cast<uint16_t>(i);
    std::fill(files[i].path, files[i].path + 255, 'p');
  }
  QWLTask task{};
  task.files = files.data();
  task.file_count = static_cast<uint32_t>(files.size());
  const size_t before = SentBeforeABarrier().size();
  EXPECT_EQ(addData(road_.Handle(), VQ_DATA_PLAY_TASK, &task), -1);
  EXPECT_EQ(SentBeforeABarrier().size(), before);
  // Nor does a frame of that length leave by the connection's own send (last: the peer
  // would drop a connection that sent one).
  EXPECT_EQ(road_.Centre().Send(std::string((size_t{16} << 20) + 1, 'x')), -1);
}

}  // namespace
