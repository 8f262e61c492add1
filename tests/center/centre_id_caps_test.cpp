// The id lists that the host hands in: at most 65,536 ids of one list are written; a
// longer list is refused with -1 and nothing leaves. No request longer than the 16 MiB
// the library accepts from the server is sent either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "center/request_road.h"
#include "managercenter.h"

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

struct IdListRequest {
  const char* name;
  std::function<int(VQCenterHandle, int32_t* ids, int count)> send;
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
    EXPECT_EQ(request.send(road_.Handle(), ids.data(), kCap), kSendOk);
    std::vector<qwlpeer::Message> sent = SentBeforeABarrier();
    ASSERT_EQ(sent.size(), before + 1);
    const std::string& raw = sent.back().raw;
    EXPECT_EQ(std::count(raw.begin(), raw.end(), ','), kCap - 1) << "every id, joined by commas";

    EXPECT_EQ(request.send(road_.Handle(), ids.data(), kCap + 1), -1);
    EXPECT_EQ(SentBeforeABarrier().size(), before + 1) << "nothing sent";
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
