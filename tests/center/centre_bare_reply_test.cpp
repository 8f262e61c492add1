// A "200 OK" whose body holds none of the record its request asks for: the server refused
// nothing, so the request gives 0 and the host gets an empty result (no record, an empty
// list or an empty name); only a "400 Error" gives 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "center/request_road.h"
#include "managercenter.h"

namespace {

using Centre = VQManageCenter;

// One log for all the callbacks, which are plain functions without an argument that could carry a
// test's own log. Run empties it before each request, so that its events belong to that request.
centretest::EventLog& Heard() {
  static centretest::EventLog log;
  return log;
}
void VQ_CALLBACK Network(const VQNetworkSettings*) { Heard().Add("network"); }
void VQ_CALLBACK DateTime(int64_t) { Heard().Add("date-time"); }
void VQ_CALLBACK MediaDir(const char*) { Heard().Add("media dir"); }
void VQ_CALLBACK Files(const VQFileInfo*, int count) { Heard().Add("files " + std::to_string(count)); }
void VQ_CALLBACK Storage(const VQStorageInfo*, int count) { Heard().Add("storage " + std::to_string(count)); }
void VQ_CALLBACK MachineName(const char*) { Heard().Add("machine name"); }
// The null is noted because an empty level list reaches the host as a null array with count 0,
// logged as "levels null 0". A host has to look at the count before it reads the array.
void VQ_CALLBACK Levels(const VQLevel* levels, int count) {
  Heard().Add(std::string("levels ") + (levels ? "" : "null ") + std::to_string(count));
}
void VQ_CALLBACK Log(const VQServiceLogDataField*, int count) { Heard().Add("log " + std::to_string(count)); }
void VQ_CALLBACK Cascade(const VQCascadeServer*) { Heard().Add("cascade"); }
void VQ_CALLBACK Upper(const VQCascadeServer*) { Heard().Add("upper"); }
void VQ_CALLBACK Ftp(const VQFtpUser*) { Heard().Add("ftp"); }

// One request and what is expected of it. A request that waits returns the reply's outcome; a
// posted one returns kSendOk even when the server answers with an error.
struct RequestCase {
  const char* name;
  std::function<int(Centre&)> call;
  bool posted;  // returns once sent: the reply's outcome reaches nobody
  std::vector<std::string> heardOnOk;     // what the host hears of a bare "200 OK"
  std::vector<std::string> heardOnError;  // and of a "400 Error"
};

std::vector<RequestCase> Cases() {
  // Static, because the lambdas below capture nothing and the table they are in outlives this
  // function.
  static VQNetworkSettings settings{};
  static VQCascadeServer server{};
  const std::vector<std::string> none;
  return {
      {"network", [](Centre& c) { return c.GetNetworkSettings(); }, false, none, none},
      {"network set", [](Centre& c) { return c.SetNetworkSettings(&settings); }, false, none, none},
      {"date and time", [](Centre& c) { return c.GetDateTime(); }, false, none, none},
      {"date and time set", [](Centre& c) { return c.SetDateTime(5); }, false, none, none},
      {"media directory", [](Centre& c) { return c.GetMediaDir(); }, false, none, none},
      {"media directory set", [](Centre& c) { return c.SetMediaDir("/media"); }, false, none, none},
      {"directory listing", [](Centre& c) { return c.GetDirectory("/media"); }, false, none, none},
      {"storage", [](Centre& c) { return c.GetStorageInfo(); }, false, none, none},
      {"storage format", [](Centre& c) { return c.FormatStorage("/dev/sdb"); }, false, none, none},
      {"machine name", [](Centre& c) { return c.GetMachineName(); }, false, none, none},
      {"machine name set", [](Centre& c) { return c.SetMachineName("pa"); }, false, none, none},
      {"cascade server", [](Centre& c) { return c.GetCascadeServer(); }, false, none, none},
      {"cascade server set", [](Centre& c) { return c.SetCascadeServer(&server); }, false, none, none},
      {"upper server", [](Centre& c) { return c.GetUpperServer(); }, false, none, none},
      {"upper server set", [](Centre& c) { return c.SetUpperServer(&server); }, false, none, none},
      {"FTP user", [](Centre& c) { return c.GetFtpUser(); }, false, none, none},
      {"level list", [](Centre& c) { return c.GetLevelList(); }, true, {"levels null 0"}, none},
      {"service log", [](Centre& c) { return c.GetServiceLog(); }, true, {"log 0"}, {"log 0"}},
  };
}

class CentreBareReplyThreads : public centretest::RequestRoadTest {
 protected:
  // Registers callbacks for the replies that the table's requests bring, so that an event that
  // should not come is logged and fails the comparison instead of passing unseen.
  void SetUp() override {
    RequestRoadTest::SetUp();
    Centre& c = road_.Centre();
    c.SetServerConfigCallbacks(&Network, &DateTime);
    c.SetDirectoryCallbacks(&MediaDir, nullptr, &Files);
    c.SetStorageCallback(&Storage);
    c.SetMachineNameCallback(&MachineName);
    c.SetLevelCallbacks(&Levels, nullptr, nullptr);
    c.SetServiceLogCallback(&Log);
    c.SetCascadeCallbacks(&Cascade, &Upper);
    c.SetFtpUserCallback(&Ftp);
  }
  // The result of the request and what the host heard of its reply.
  int Run(const RequestCase& c) {
    Heard().Clear();
    // Taken before the call, because the code may already be recorded when a waiting request
    // returns; a later count would then wait for one code too many.
    const size_t before = road_.Codes().size();
    const int result = c.call(road_.Centre());
    // A posted request can return before its reply is dispatched. Without this wait the log could
    // be read too early, and the late event could land in the next case.
    EXPECT_TRUE(road_.WaitForCodes(before + 1)) << "its reply was dispatched";
    return result;
  }
};

TEST_F(CentreBareReplyThreads, ABare200OkGivesZeroAndAnEmptyResult) {
  road_.AnswerAllWith(true);
  for (const RequestCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c), kSendOk);
    // Only the two posted requests tell the host anything, an empty level list and an empty log;
    // for the others the result is all it gets.
    EXPECT_EQ(Heard().Events(), c.heardOnOk);
  }
  // The machine name that the host gets is empty.
  char* name = nullptr;
  // An empty name is still an allocated string, which the caller frees.
  ASSERT_EQ(getServerName(road_.Handle(), &name, 0), kSendOk);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "");
  std::free(name);
  EXPECT_EQ(getDataList(road_.Handle(), VQ_DATA_MEDIA_DIR), kSendOk);
}

TEST_F(CentreBareReplyThreads, AnErrorReplyStillGivesOne) {
  road_.AnswerAllWith(false);
  for (const RequestCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // For example, the storage request gives kSendErrorReply, while the level list gives kSendOk
    // although the same error came back.
    EXPECT_EQ(Run(c), c.posted ? kSendOk : kSendErrorReply);
    // The service log calls its callback with count 0 for an error too, so that call alone does
    // not tell a refusal from an empty log. The level list stays silent.
    EXPECT_EQ(Heard().Events(), c.heardOnError);
  }
  char* name = nullptr;
  EXPECT_EQ(getServerName(road_.Handle(), &name, 0), kSendErrorReply);
  EXPECT_EQ(name, nullptr) << "untouched";
  EXPECT_EQ(getDataList(road_.Handle(), VQ_DATA_MEDIA_DIR), kSendErrorReply);
}

}  // namespace
