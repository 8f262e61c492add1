// The crash-dump filter: its file name, the file it writes, and that nothing installs it
// unless the host asks.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "center/manage_center.h"
#include "managercenter.h"
#include "net/handle_registry.h"
#include "platform/crash_dump.h"

namespace {

namespace fs = std::filesystem;

std::string NameAt(int64_t seconds) {
  char name[260];
  EXPECT_TRUE(platform::FormatCrashDumpName(seconds, name, sizeof name));
  return name;
}

// The same name from the C library's calendar.
std::string OracleName(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds + 8 * 3600);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return "dump_" + std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_mon + 1) + "-" +
         std::to_string(tm.tm_mday) + "_" + std::to_string(tm.tm_hour) + "_" + std::to_string(tm.tm_min) + "_" +
         std::to_string(tm.tm_sec) + ".DMP";
}

TEST(CrashDump, FileNameIsTheTimeOfTheUtcPlus8Zone) {
  EXPECT_EQ(NameAt(0), "dump_1970-1-1_8_0_0.DMP");
  EXPECT_EQ(NameAt(1700000000), "dump_2023-11-15_6_13_20.DMP");
  for (int64_t t : {int64_t{951782399}, int64_t{951868800}, int64_t{1709251199}, int64_t{4102444799}}) {
    EXPECT_EQ(NameAt(t), OracleName(t)) << t;  // leap days, the end of a year, 2099
  }
  char small[10];
  EXPECT_FALSE(platform::FormatCrashDumpName(0, small, sizeof small));
}

// Runs in a fresh directory of its own and goes back afterwards.
class CrashDumpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("mc_crash_dump_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  std::vector<fs::path> Dumps() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().extension() == ".DMP") out.push_back(entry.path());
    }
    return out;
  }

  fs::path previous_;
  fs::path dir_;
};

TEST_F(CrashDumpFile, OnlyTheOwnerMayReadItAndItHoldsNoPassword) {
  VQCenterHandle h = initNetSystem();
  ASSERT_EQ(setServerUserAndPassWord(h, "admin", "Pa55-w0rd-of-the-host"), 0);
  int local = 0;
  ASSERT_TRUE(platform::WriteCrashDump(SIGSEGV, &local));
  const auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(fs::status(dumps[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(dumps[0], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("signal 11 at 0x", 0), 0u);
  EXPECT_NE(text.str().find("memory map:"), std::string::npos);
  EXPECT_EQ(text.str().find("Pa55-w0rd-of-the-host"), std::string::npos);
  EXPECT_EQ(text.str().find(MC_TEST_CIPHER_KEY), std::string::npos);
  delete VQHandleRegistry::GetInstance()->ConnectionOf(h);  // never run: nothing else deletes it
}

TEST_F(CrashDumpFile, NoFilterUntilTheHostInstallsIt) {
  using Handler = void (*)(int);
  const Handler before = std::signal(SIGSEGV, SIG_DFL);
  std::signal(SIGSEGV, before);
  VQCenterHandle h = initNetSystem();
  const Handler after = std::signal(SIGSEGV, SIG_DFL);
  std::signal(SIGSEGV, after);
  EXPECT_EQ(after, before);
  delete VQHandleRegistry::GetInstance()->ConnectionOf(h);

  // The child is forked and inherits this directory; it dies of the signal after the dump.
  ::testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_DEATH(
      {
        platform::InstallCrashDumpFilter();
        std::raise(SIGSEGV);
      },
      "");
  EXPECT_EQ(Dumps().size(), 1u);  // written by the child, in this directory
}

}  // namespace
