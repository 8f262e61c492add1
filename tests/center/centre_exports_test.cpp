// The exported life-cycle and settings functions on centres that never run: the handle
// check with its exceptions, the null pointers, and the settings cut to their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "center/centre_test_util.h"
#include "managercenter.h"

namespace {

using centretest::UnrunCentre;

// A handle that initNetSystem never returned.
VQCenterHandle NeverIssued() {
  static int notACentre = 0;
  return &notACentre;
}

TEST(CentreHandleCheck, NullAndUnknownHandles) {
  struct Case {
    const char* name;
    std::function<int(VQCenterHandle)> call;
    int forNull;
    int forUnknown;
  };
  char host[256] = "untouched";
  int port = 77;
  char user[20] = "untouched";
  char password[33] = "untouched";
  VQUser record{};
  record.id = 99;
  const std::vector<Case> cases = {
      {"runSystem", runSystem, -1, -1},
      {"stopRunSystem", stopRunSystem, -1, -1},
      {"uninitNetSystem", uninitNetSystem, -1, -1},
      {"IsLive", [](VQCenterHandle h) { return IsLive(h) ? 1 : 0; }, 0, 1},
      {"getSystemStauts", getSystemStauts, -1, -1},
      {"getLoginCode", getLoginCode, 0, -1},
      {"setServerIpAndPort", [](VQCenterHandle h) { return setServerIpAndPort(h, "127.0.0.1", 5000); }, -1, -1},
      {"getServerIpAndPort", [&](VQCenterHandle h) { return getServerIpAndPort(h, host, &port); }, -1, -1},
      {"setServerUserAndPassWord", [](VQCenterHandle h) { return setServerUserAndPassWord(h, "u", "p"); }, -1,
       -1},
      {"getServerUserAndPasswd", [&](VQCenterHandle h) { return getServerUserAndPasswd(h, user, password); }, -1,
       -1},
      {"setIsTalkbackAndTalkbackID", [](VQCenterHandle h) { return setIsTalkbackAndTalkbackID(h, true, 5); }, -1,
       -1},
      {"getCurrentUser", [&](VQCenterHandle h) { return getCurrentUser(h, &record); }, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(nullptr), c.forNull);
    EXPECT_EQ(c.call(NeverIssued()), c.forUnknown);
  }
  // Nothing was written for a handle that failed the check.
  EXPECT_STREQ(host, "untouched");
  EXPECT_EQ(port, 77);
  EXPECT_STREQ(user, "untouched");
  EXPECT_STREQ(password, "untouched");
  EXPECT_EQ(record.id, 99);
}

TEST(CentreHandleCheck, NewCentre) {
  UnrunCentre c;
  ASSERT_NE(c.h, nullptr);
  EXPECT_EQ(getSystemStauts(c.h), 0);
  EXPECT_EQ(getLoginCode(c.h), 1);
  EXPECT_FALSE(IsLive(c.h));
  EXPECT_EQ(stopRunSystem(c.h), 0);
  EXPECT_EQ(stopRunSystem(c.h), 0);
  EXPECT_EQ(uninitNetSystem(c.h), 0);
  // Stopped but never run: still registered, and IsLive reports the stop at once.
  EXPECT_TRUE(IsLive(c.h));
  EXPECT_EQ(getSystemStauts(c.h), 0);
}

TEST(CentreHandleCheck, NullAnswerPointers) {
  UnrunCentre c;
  char host[256];
  int port;
  char user[20];
  char password[33];
  EXPECT_EQ(setServerIpAndPort(c.h, nullptr, 1), -1);
  EXPECT_EQ(getServerIpAndPort(c.h, nullptr, &port), -1);
  EXPECT_EQ(getServerIpAndPort(c.h, host, nullptr), -1);
  EXPECT_EQ(setServerUserAndPassWord(c.h, nullptr, "p"), -1);
  EXPECT_EQ(setServerUserAndPassWord(c.h, "u", nullptr), -1);
  EXPECT_EQ(getServerUserAndPasswd(c.h, nullptr, password), -1);
  EXPECT_EQ(getServerUserAndPasswd(c.h, user, nullptr), -1);
  EXPECT_EQ(getCurrentUser(c.h, nullptr), -1);
}

TEST(CentreSettings, ServerAddressRoundTrip) {
  UnrunCentre c;
  char host[128];
  int port = 0;
  ASSERT_EQ(setServerIpAndPort(c.h, "192.168.1.20", 6000), 0);
  ASSERT_EQ(getServerIpAndPort(c.h, host, &port), 0);
  EXPECT_STREQ(host, "192.168.1.20");
  EXPECT_EQ(port, 6000);

  // The longest host text fits the documented 128 bytes; a longer one changes nothing.
  const std::string longest(127, 'a');
  ASSERT_EQ(setServerIpAndPort(c.h, longest.c_str(), 7000), 0);
  ASSERT_EQ(getServerIpAndPort(c.h, host, &port), 0);
  EXPECT_EQ(host, longest);
  EXPECT_EQ(setServerIpAndPort(c.h, std::string(128, 'b').c_str(), 8000), -1);
  ASSERT_EQ(getServerIpAndPort(c.h, host, &port), 0);
  EXPECT_EQ(host, longest);
  EXPECT_EQ(port, 7000);
}

TEST(CentreSettings, AServerAddressOutsideItsRangeGivesMinusOneAndChangesNothing) {
  UnrunCentre c;
  const struct {
    const char* host;
    int port;
    int result;
  } cases[] = {
      {"10.0.0.1", 70000, -1}, {"10.0.0.1", 65536, -1}, {"10.0.0.1", 0, -1}, {"10.0.0.1", -1, -1},
      {"", 5000, -1},          {"10.0.0.2", 1, 0},      {"10.0.0.3", 65535, 0},
  };
  ASSERT_EQ(setServerIpAndPort(c.h, "192.168.1.20", 6000), 0);
  std::string host = "192.168.1.20";
  int port = 6000;
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.host) + ":" + std::to_string(k.port));
    EXPECT_EQ(setServerIpAndPort(c.h, k.host, k.port), k.result);
    if (k.result == 0) {
      host = k.host;
      port = k.port;
    }
    char stored[128];
    int storedPort = 0;
    ASSERT_EQ(getServerIpAndPort(c.h, stored, &storedPort), 0);
    EXPECT_EQ(stored, host);
    EXPECT_EQ(storedPort, port);
  }
}

TEST(CentreSettings, UserAndPasswordAreCutToTheirFields) {
  struct Case {
    const char* name;
    std::string user;
    std::string password;
    std::string storedUser;
    std::string storedPassword;
  };
  const std::vector<Case> cases = {
      {"short", "admin", "123456", "admin", "123456"},
      {"25-character user", std::string(25, 'u'), "pw", std::string(19, 'u'), "pw"},
      {"40-character password", "admin", std::string(40, 'p'), "admin", std::string(32, 'p')},
      {"empty", "", "", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    UnrunCentre c;
    ASSERT_EQ(setServerUserAndPassWord(c.h, k.user.c_str(), k.password.c_str()), 0);
    char user[20];
    char password[33];
    std::memset(user, 'x', sizeof user);
    std::memset(password, 'x', sizeof password);
    ASSERT_EQ(getServerUserAndPasswd(c.h, user, password), 0);
    EXPECT_EQ(user, k.storedUser);
    EXPECT_EQ(password, k.storedPassword);
    VQUser current;
    ASSERT_EQ(getCurrentUser(c.h, &current), 0);
    EXPECT_EQ(current.name, k.storedUser);
    EXPECT_EQ(current.pw, k.storedPassword);
  }
}

// A CR or LF would end the header line of the login and let the text add headers.
TEST(CentreSettings, LineBreaksInUserOrPasswordAreRefused) {
  UnrunCentre c;
  ASSERT_EQ(setServerUserAndPassWord(c.h, "admin", "123456"), 0);
  for (const auto& [user, password] : std::vector<std::pair<const char*, const char*>>{
           {"admin\r\nType: TALKBACKMGR", "pw"}, {"admin", "pw\nUser: root"}, {"ad\rmin", "pw"}}) {
    SCOPED_TRACE(user);
    EXPECT_EQ(setServerUserAndPassWord(c.h, user, password), -1);
    char storedUser[20];
    char storedPassword[33];
    ASSERT_EQ(getServerUserAndPasswd(c.h, storedUser, storedPassword), 0);
    EXPECT_STREQ(storedUser, "admin");
    EXPECT_STREQ(storedPassword, "123456");
  }
}

TEST(CentreSettings, TalkbackIsStored) {
  UnrunCentre c;
  EXPECT_EQ(setIsTalkbackAndTalkbackID(c.h, true, 5), 0);
  EXPECT_TRUE(centretest::CentreOf(c.h)->IsTalkback());
  EXPECT_EQ(centretest::CentreOf(c.h)->GetTalkbackId(), 5);
}

TEST(CentreGlobals, Version) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  char* out = buffer;
  ASSERT_EQ(getVersion(&out), 0);
  EXPECT_STREQ(buffer, "1.0.9");
  EXPECT_EQ(buffer[6], 'x');  // six bytes with the NUL, nothing more
  EXPECT_EQ(getVersion(nullptr), -1);
  char* none = nullptr;
  EXPECT_EQ(getVersion(&none), -1);
}

TEST(CentreGlobals, TextConversionsBetweenUtf8AndGbk) {
  using Convert = int (*)(const char*, int, char*, int);
  const struct {
    const char* what;
    Convert convert;
    std::string in;
    int outLen;
    int result;
    std::string out;
  } cases[] = {
      {"u2g", &u2g, "A\xe4\xb8\xad\xe6\x96\x87", 16, 0, "A\xd6\xd0\xce\xc4"},
      {"g2u", &g2u, "A\xd6\xd0\xce\xc4", 16, 0, "A\xe4\xb8\xad\xe6\x96\x87"},
      {"u2g exactly fits with its NUL", &u2g, "\xe4\xb8\xad", 3, 0, "\xd6\xd0"},
      {"u2g with no room for the NUL", &u2g, "\xe4\xb8\xad", 2, -1, ""},
      {"u2g of a broken sequence", &u2g, "\xe4\xb8", 16, -1, ""},
      {"g2u of a lone lead byte", &g2u, "\xd6", 16, -1, ""},
  };
  for (const auto& c : cases) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(c.convert(c.in.data(), static_cast<int>(c.in.size()), out, c.outLen), c.result) << c.what;
    EXPECT_EQ(std::string(out), c.out) << c.what << ": a failure leaves the output empty";
  }
  char out[4];
  EXPECT_EQ(u2g(nullptr, 0, out, sizeof out), -1);
  EXPECT_EQ(g2u("a", 1, nullptr, 0), -1);
  EXPECT_EQ(u2g("a", -1, out, sizeof out), -1);
}

TEST(CentreGlobals, SocketStartUpAndCleanUp) {
  EXPECT_EQ(initWSAStartup(), 0);
  EXPECT_EQ(uninitWSAStartup(), 0);
}

}  // namespace
