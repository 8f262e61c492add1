#include "managers/server_config_manage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "support/centre_fanout.h"

namespace {

using qwlpeer::XmlBody;
using Request = VQServerConfigManage::Request;

// --- Requests: one case per row of the request table ---

struct RequestCase {
  Request request;
  const char* text;    // the argument of a row that carries one
  const char* header;  // the expected text up to the body
  const char* body;    // the expected body after the declaration; null for none
};

const RequestCase kRequestCases[] = {
    {VQServerConfigManage::kGetNetwork, nullptr, "GET QWL/1.0\r\nData: Network\r\nCSeq: 7\r\n\r\n", nullptr},
    {VQServerConfigManage::kGetDateTime, nullptr, "GET QWL/1.0\r\nData: DateTime\r\nCSeq: 7\r\n\r\n", nullptr},
    {VQServerConfigManage::kGetMediaDir, nullptr, "GET QWL/1.0\r\nData: MediaDir\r\nCSeq: 7\r\n\r\n", nullptr},
    {VQServerConfigManage::kSetMediaDir, "D:/media", "SET QWL/1.0\r\nData: MediaDir\r\nCSeq: 7\r\nContextLength: 89\r\n\r\n",
     R"(<MediaDir directory="D:/media" />)"},
    {VQServerConfigManage::kGetDirectory, "/srv/a&b", "GET QWL/1.0\r\nData: Directory\r\nCSeq: 7\r\nContextLength: 93\r\n\r\n",
     R"(<MediaDir directory="/srv/a&amp;b" />)"},
    {VQServerConfigManage::kGetStorageInfo, nullptr, "GET QWL/1.0\r\nData: StorageInfo\r\nCSeq: 7\r\n\r\n", nullptr},
    {VQServerConfigManage::kFormatStorage, "sdb1", "SET QWL/1.0\r\nData: FormatStroage\r\nCSeq: 7\r\nContextLength: 85\r\n\r\n",
     R"(<MediaDir directory="sdb1" />)"},
    {VQServerConfigManage::kRestartServer, nullptr, "SET QWL/1.0\r\nData: RestartServer\r\nCSeq: 7\r\nContextLength: 56\r\n\r\n", ""},
    {VQServerConfigManage::kGetMachineName, nullptr, "GET QWL/1.0\r\nData: MachineName\r\nCSeq: 7\r\n\r\n", nullptr},
    {VQServerConfigManage::kSetMachineName, "host \"1\"",
     "SET QWL/1.0\r\nData: MachineName\r\nCSeq: 7\r\nContextLength: 97\r\n\r\n",
     R"(<MachineName name='host &quot;1&quot;' />)"},
};

TEST(ServerConfigRequests, EveryRowGivesItsExactText) {
  for (const RequestCase& c : kRequestCases) {
    const std::string expected = std::string(c.header) + (c.body ? XmlBody(c.body) : "");
    EXPECT_EQ(VQServerConfigManage::BuildRequest(c.request, 7, c.text), expected) << c.header;
  }
  VQNetworkSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.ip, "10.0.0.2");
  std::memset(settings.mask, 'm', sizeof settings.mask);  // unterminated: read at most its width
  std::strcpy(settings.description, "eth <0>");
  const std::string network = XmlBody(std::string(R"(<Network ip="10.0.0.2" mask=")") + std::string(16, 'm') +
                                      R"(" gateway="" adaptername="" description="eth &lt;0&gt;" />)");
  EXPECT_EQ(VQServerConfigManage::BuildSetNetworkRequest(7, &settings),
            "SET QWL/1.0\r\nData: Network\r\nCSeq: 7\r\nContextLength: " + std::to_string(network.size()) + "\r\n\r\n" +
                network);
  const std::string time = XmlBody(R"(<DateTime time="-9223372036854775808" />)");
  EXPECT_EQ(VQServerConfigManage::BuildSetDateTimeRequest(7, std::numeric_limits<int64_t>::min()),
            "SET QWL/1.0\r\nData: DateTime\r\nCSeq: 7\r\nContextLength: " + std::to_string(time.size()) + "\r\n\r\n" + time);
}

TEST(ServerConfigRequests, Int64DocumentHoldsTheValueInSignedDecimal) {
  struct Case {
    const char* element;
    const char* attribute;
    int64_t value;
    std::string expected;
  };
  const Case cases[] = {
      {"DateTime", "time", 0, XmlBody(R"(<DateTime time="0" />)")},
      {"DateTime", "time", -1, XmlBody(R"(<DateTime time="-1" />)")},
      {"Size", "bytes", std::numeric_limits<int64_t>::max(), XmlBody(R"(<Size bytes="9223372036854775807" />)")},
      {"Size", "bytes", std::numeric_limits<int64_t>::min(), XmlBody(R"(<Size bytes="-9223372036854775808" />)")},
      {"Size", "bytes", int64_t{1} << 32, XmlBody(R"(<Size bytes="4294967296" />)")},
      {nullptr, "time", 1, ""},
      {"", "time", 1, ""},
      {"DateTime", nullptr, 1, ""},
      {"DateTime", "", 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VQServerConfigManage::BuildInt64Document(c.element, c.attribute, c.value), c.expected) << c.value;
  }
}

TEST(ServerConfigRequests, RowsSayTheCodesTheRepliesAreReadUnder) {
  const int codes[] = {144, 144, 146, 147, 148, 149, 150, 151, 151, 153, 154, 155};
  for (int i = 0; i < VQServerConfigManage::kRequestCount; ++i) EXPECT_EQ(VQServerConfigManage::kShapes[i].code, codes[i]) << i;
}

TEST(ServerConfigRequests, MissingArgumentsAndRowsOfTheirOwnBuilderAreRefused) {
  EXPECT_EQ(VQServerConfigManage::BuildRequest(VQServerConfigManage::kSetMediaDir, 1, nullptr), "");
  EXPECT_EQ(VQServerConfigManage::BuildRequest(VQServerConfigManage::kSetNetwork, 1, "<Network />"), "");
  EXPECT_EQ(VQServerConfigManage::BuildRequest(VQServerConfigManage::kSetDateTime, 1, "12"), "");
  EXPECT_EQ(VQServerConfigManage::BuildRequest(VQServerConfigManage::kRequestCount, 1), "");
  EXPECT_EQ(VQServerConfigManage::BuildSetNetworkRequest(1, nullptr), "");
}

// --- Replies and pushes, through a centre ---

struct Heard {
  static void Reset() {
    std::lock_guard<std::mutex> hold(mutex);
    networks.clear();
    times.clear();
    mediaDirs.clear();
    files.clear();
    storage.clear();
    machineNames.clear();
  }
  static void VQ_CALLBACK Network(const VQNetworkSettings* s) { Keep(networks, *s); }
  static void VQ_CALLBACK Time(int64_t t) { Keep(times, t); }
  static void VQ_CALLBACK MediaDir(const char* text) { Keep(mediaDirs, std::string(text)); }
  static void VQ_CALLBACK MachineName(const char* text) { Keep(machineNames, std::string(text)); }
  static void VQ_CALLBACK Files(const VQFileInfo* records, int count) {
    Keep(files, std::vector<VQFileInfo>(records, records + count));
  }
  static void VQ_CALLBACK Storage(const VQStorageInfo* records, int count) {
    Keep(storage, std::vector<VQStorageInfo>(records, records + count));
  }

  template <class T>
  static void Keep(std::vector<T>& log, T value) {
    std::lock_guard<std::mutex> hold(mutex);
    log.push_back(std::move(value));
  }

  static inline std::mutex mutex;
  static inline std::vector<VQNetworkSettings> networks;
  static inline std::vector<int64_t> times;
  static inline std::vector<std::string> mediaDirs;
  static inline std::vector<std::vector<VQFileInfo>> files;
  static inline std::vector<std::vector<VQStorageInfo>> storage;
  static inline std::vector<std::string> machineNames;
};

class ServerConfigThreads : public CentreManagerTest<VQServerConfigManage> {
 protected:
  void SetUp() override {
    CentreManagerTest::SetUp();
    Heard::Reset();
    manager_.SetCallbacks(&Heard::Network, &Heard::Time);
    manager_.SetDirectoryCallbacks(&Heard::MediaDir, nullptr, &Heard::Files);
    manager_.SetStorageCallback(&Heard::Storage);
    manager_.SetMachineNameCallback(&Heard::MachineName);
  }
};

TEST_F(ServerConfigThreads, NetworkFieldsAreCutToTheirWidthsAndStartZeroed) {
  EXPECT_EQ(fanout_.Reply(144, true,
                          XmlBody(R"(<Network ip="123.123.123.123.4567" gateway="g" adaptername=")" +
                                  std::string(300, 'a') + R"(" description=")" + std::string(140, 'd') + R"(" />)")),
            kSendOk);
  EXPECT_EQ(fanout_.Reply(145, true, XmlBody(R"(<Network mask="255.0.0.0" />)")), kSendOk);
  ASSERT_EQ(Heard::networks.size(), 2u);
  const VQNetworkSettings& first = Heard::networks[0];
  EXPECT_EQ(first.reserved, 0);
  EXPECT_STREQ(first.ip, "123.123.123.123");
  EXPECT_STREQ(first.mask, "");
  EXPECT_STREQ(first.gateway, "g");
  EXPECT_EQ(std::string(first.adaptername), std::string(259, 'a'));
  EXPECT_EQ(std::string(first.description), std::string(131, 'd'));
  EXPECT_STREQ(Heard::networks[1].ip, "");  // nothing of the first reply is left
  EXPECT_STREQ(Heard::networks[1].mask, "255.0.0.0");
}

// A "200 OK" whose body lacks what its code asks for tells nothing; the request succeeds.
TEST_F(ServerConfigThreads, AReplyWithoutItsElementTellsNothingAndSucceeds) {
  const int codes[] = {144, 145, 146, 147, 148, 149, 150, 151, 154, 155};
  for (int code : codes) {
    EXPECT_EQ(fanout_.Reply(code, true, XmlBody("<Other />")), kSendOk) << code;
    EXPECT_EQ(fanout_.Reply(code, true, "not xml"), kSendOk) << code;
  }
  EXPECT_EQ(fanout_.Reply(148, true, XmlBody("<MediaDir />")), kSendOk);  // no "directory"
  EXPECT_EQ(fanout_.Reply(154, true, XmlBody("<MachineName />")), kSendOk);
  EXPECT_EQ(fanout_.Reply(151, true, XmlBody("<StorageInfo />")), kSendOk);  // no inner one
  EXPECT_TRUE(Heard::networks.empty() && Heard::times.empty() && Heard::mediaDirs.empty() && Heard::files.empty() &&
              Heard::storage.empty() && Heard::machineNames.empty());
  // The restart's reply has nothing to read; error replies fail as always.
  EXPECT_EQ(fanout_.Reply(152, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(153, true), kSendOk);
  EXPECT_EQ(fanout_.Reply(146, false, XmlBody(R"(<DateTime time="1" />)")), kSendErrorReply);
  EXPECT_TRUE(Heard::times.empty());
}

TEST_F(ServerConfigThreads, DateTimeAndMediaDirectory) {
  EXPECT_EQ(fanout_.Reply(146, true, XmlBody(R"(<DateTime time="-1700000000123" />)")), kSendOk);
  EXPECT_EQ(fanout_.Reply(147, true, XmlBody("<DateTime />")), kSendOk);
  EXPECT_EQ(fanout_.Reply(146, true, XmlBody(R"(<DateTime time="99999999999999999999" />)")), kSendOk);
  EXPECT_EQ(Heard::times, (std::vector<int64_t>{-1700000000123, 0, std::numeric_limits<int64_t>::max()}));
  EXPECT_EQ(fanout_.Reply(149, true, XmlBody(R"(<MediaDir directory="D:/media" />)")), kSendOk);
  EXPECT_EQ(Heard::mediaDirs, std::vector<std::string>{"D:/media"});
}

TEST_F(ServerConfigThreads, DirectoryListingNumbersTheEntriesItKeepsAndHoldsLargeSizes) {
  EXPECT_EQ(fanout_.Reply(150, true,
                          XmlBody(R"(<DirectoryList><FileInfo name="a.mp3" path="/m/a.mp3" directory="0" size="2147483648" />)"
                                  R"(<FileInfo name="no size" directory="1" /><!-- c -->)"
                                  R"(<Dir name="sub" path="/m/sub" directory="7" size="-3" />)"
                                  R"(<FileInfo name="no directory" size="1" />)"
                                  R"(<FileInfo directory="0" size="9223372036854775807" /></DirectoryList>)")),
            kSendOk);
  ASSERT_EQ(Heard::files.size(), 1u);
  const std::vector<VQFileInfo>& files = Heard::files[0];
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].number, 1);
  EXPECT_STREQ(files[0].name, "a.mp3");
  EXPECT_STREQ(files[0].path, "/m/a.mp3");
  EXPECT_EQ(files[0].directory, 0);
  EXPECT_EQ(files[0].size, int64_t{2147483648});
  EXPECT_EQ(files[1].number, 2);
  EXPECT_STREQ(files[1].name, "sub");
  EXPECT_EQ(files[1].directory, 1);
  EXPECT_EQ(files[1].size, -3);
  EXPECT_EQ(files[2].number, 3);
  EXPECT_STREQ(files[2].name, "");
  EXPECT_EQ(files[2].size, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(files[2].spare, 0);
  // An empty listing is a listing: the callback hears of none.
  EXPECT_EQ(fanout_.Reply(150, true, XmlBody("<DirectoryList />")), kSendOk);
  ASSERT_EQ(Heard::files.size(), 2u);
  EXPECT_TRUE(Heard::files[1].empty());
}

struct StorageCase {
  const char* size;
  const char* used;
  int64_t free;
  int64_t total;
};

TEST_F(ServerConfigThreads, StorageFreeSizeIsSizeLessUsedNeverAboveSize) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const StorageCase cases[] = {
      {"100", "30", 70, 100},
      {"100", "130", 100, 100},
      {"100", "-5", 100, 100},
      {"5000000000", "1000000000", 4000000000, 5000000000},
      {"9223372036854775807", "-1", kMax, kMax},  // would overflow as a signed difference
      {"-9223372036854775808", "1", kMax, kMin},  // wraps to the most, below the size as unsigned
      {"0", "9223372036854775807", 0, 0},
      {"-10", "-20", 10, -10},  // 10 is below the size as unsigned, though above it as signed
      {"-10", "5", -15, -10},
  };
  std::string body = "<StorageInfo><StorageInfo device=\"first\" mount_point=\"/\" size=\"1\" used_size=\"1\" />";
  for (const StorageCase& c : cases)
    body += std::string("<Disk device=\"d\" size=\"") + c.size + "\" used_size=\"" + c.used + "\" />";
  body += R"(<Disk device="no used" size="1" /><Disk device="no size" used_size="1" /></StorageInfo>)";
  EXPECT_EQ(fanout_.Reply(151, true, XmlBody(body)), kSendOk);
  ASSERT_EQ(Heard::storage.size(), 1u);
  const std::vector<VQStorageInfo>& devices = Heard::storage[0];
  ASSERT_EQ(devices.size(), 1 + std::size(cases));
  EXPECT_STREQ(devices[0].device, "first");
  EXPECT_STREQ(devices[0].mount_point, "/");
  EXPECT_EQ(devices[0].free_size, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(devices[i + 1].free_size, cases[i].free) << cases[i].size << " " << cases[i].used;
    EXPECT_EQ(devices[i + 1].size, cases[i].total) << cases[i].size;
  }
}

TEST_F(ServerConfigThreads, StorageStartsAtTheFirstInnerStorageInfo) {
  EXPECT_EQ(fanout_.Reply(151, true,
                          XmlBody(R"(<StorageInfo><Disk device="before" size="1" used_size="0" />)"
                                  R"(<StorageInfo device="inner" size="2" used_size="1" /></StorageInfo>)")),
            kSendOk);
  ASSERT_EQ(Heard::storage.size(), 1u);
  ASSERT_EQ(Heard::storage[0].size(), 1u);
  EXPECT_STREQ(Heard::storage[0][0].device, "inner");
}

TEST_F(ServerConfigThreads, MachineNameIsKeptFromRepliesOnlyAndForgottenByANewRequest) {
  EXPECT_EQ(fanout_.Carried(154, XmlBody(R"(<MachineName name="srv-1" />)")).text, "srv-1");
  EXPECT_EQ(manager_.GetMachineName(), "srv-1");
  fanout_.Push("MachineName", XmlBody(R"(<MachineName name="pushed" />)"));
  EXPECT_EQ(manager_.GetMachineName(), "srv-1");
  EXPECT_EQ(fanout_.Carried(155, XmlBody(R"(<MachineName name="srv-2" />)")).text, "srv-2");
  EXPECT_EQ(manager_.GetMachineName(), "srv-2");
  EXPECT_EQ(Heard::machineNames, (std::vector<std::string>{"srv-1", "pushed", "srv-2"}));
  // A new request forgets the name, so a reply without one cannot hand on the old one.
  EXPECT_EQ(manager_.BuildGetMachineNameRequest(3), "GET QWL/1.0\r\nData: MachineName\r\nCSeq: 3\r\n\r\n");
  EXPECT_EQ(manager_.GetMachineName(), "");
  EXPECT_EQ(fanout_.Carried(154, XmlBody("<Other />")).text, "");
  EXPECT_EQ(manager_.GetMachineName(), "");
}

TEST_F(ServerConfigThreads, PushesByDataNameReachTheirCallbacks) {
  fanout_.Push("Network", XmlBody(R"(<Network ip="1.2.3.4" />)"));
  fanout_.Push("DateTime", XmlBody(R"(<DateTime time="5" />)"));
  fanout_.Push("MediaDir", XmlBody(R"(<MediaDir directory="/m" />)"));
  fanout_.Push("StorageInfo", XmlBody(R"(<StorageInfo><StorageInfo size="1" used_size="0" /></StorageInfo>)"));
  fanout_.Push("Network", XmlBody(R"(<DateTime time="6" />)"));  // the Data decides, not the root
  fanout_.PushData(XmlBody(R"(<DateTime time="7" />)"));
  ASSERT_EQ(Heard::networks.size(), 1u);
  EXPECT_STREQ(Heard::networks[0].ip, "1.2.3.4");
  EXPECT_EQ(Heard::times, std::vector<int64_t>{5});
  EXPECT_EQ(Heard::mediaDirs, std::vector<std::string>{"/m"});
  EXPECT_TRUE(Heard::storage.empty());
}

TEST_F(ServerConfigThreads, CallbackSettersKeepOrClearAsTheirCodesSay) {
  manager_.SetDirectoryCallbacks(nullptr, nullptr, nullptr);  // keeps
  manager_.SetCallbacks(nullptr, nullptr);                    // clears
  EXPECT_EQ(fanout_.Reply(148, true, XmlBody(R"(<MediaDir directory="/kept" />)")), kSendOk);
  EXPECT_EQ(fanout_.Reply(146, true, XmlBody(R"(<DateTime time="1" />)")), kSendOk);
  EXPECT_EQ(Heard::mediaDirs, std::vector<std::string>{"/kept"});
  EXPECT_TRUE(Heard::times.empty());
}

}  // namespace
