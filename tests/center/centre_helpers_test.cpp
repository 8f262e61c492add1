#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "center/manage_center.h"

namespace {

// Runs the test in the time zone UTC, whatever the machine's, and restores it after.
class InUtc : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz, hadTz_ = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool hadTz_ = false;
};

TEST_F(InUtc, CompactDateTimeIsReadAsLocalTime) {
  const struct {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"19700101000000", 0},
      {"20261227185100", 1798397460},
      {"20261227185100 and more", 1798397460},
      {"2026122718", -1},  // hours but no minutes or seconds
      {"", -1},
      {nullptr, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VQManageCenter::ParseCompactDateTime(c.text), c.expected) << (c.text ? c.text : "null");
}

TEST(CentreHelpers, ThePlaceholdersTakeAnythingAndGiveZero) {
  VQManageCenter* centre = new VQManageCenter;
  EXPECT_EQ(centre->DiscardText("anything"), 0);
  EXPECT_EQ(centre->DiscardText(nullptr), 0);
  EXPECT_EQ(centre->DiscardId(-1), 0);
  EXPECT_EQ(centre->DiscardPlayTaskCall(), 0);
  EXPECT_EQ(centre->PendingCount(), 0u);  // nothing was sent or recorded
  delete centre;
}

}  // namespace
