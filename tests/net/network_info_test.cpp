#include "net/network_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FakeLookup(uint32_t address) { return address == 0x0A000005 ? "host5" : ""; }

TEST(NetworkInfo, LoopbackInTheFirstPlaceMovesToTheSecond) {
  const auto records = VQNetworkInfo::MakeRecords(
      {{0x7F000001, "127.0.0.1"}, {0x0A000005, "10.0.0.5"}, {0x0A000006, "10.0.0.6"}}, &FakeLookup);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].addressText, "10.0.0.5");
  EXPECT_EQ(records[0].address, 0x0A000005u);
  EXPECT_EQ(records[0].name, "host5");
  EXPECT_EQ(records[1].addressText, "127.0.0.1");
  EXPECT_EQ(records[1].name, "127.0.0.1") << "without a name the address text stands in";
  EXPECT_EQ(records[2].addressText, "10.0.0.6");
}

TEST(NetworkInfo, OtherOrdersStay) {
  EXPECT_EQ(VQNetworkInfo::MakeRecords({{0x7F000001, "127.0.0.1"}}, nullptr)[0].addressText, "127.0.0.1");
  const auto records =
      VQNetworkInfo::MakeRecords({{0x0A000005, "10.0.0.5"}, {0x7F000001, "127.0.0.1"}}, nullptr);
  EXPECT_EQ(records[0].addressText, "10.0.0.5");
  EXPECT_EQ(records[0].name, "10.0.0.5") << "no lookup: no names";
  EXPECT_TRUE(VQNetworkInfo::MakeRecords({}, &FakeLookup).empty());
}

TEST(NetworkInfo, MachineListIsReadOnce) {
  VQNetworkInfo::Load(false);  // no name lookups: they may wait on the network
  const int count = VQNetworkInfo::GetCount();
  VQNetworkInfo::Load(true);
  EXPECT_EQ(VQNetworkInfo::GetCount(), count);
  if (count >= 2) {
    EXPECT_STRNE(VQNetworkInfo::GetAddressText(0), "127.0.0.1");
  }
  for (int i = 0; i < count; ++i) EXPECT_STREQ(VQNetworkInfo::GetHostName(i), VQNetworkInfo::GetAddressText(i));
  EXPECT_STREQ(VQNetworkInfo::GetAddressText(count), "");
  EXPECT_STREQ(VQNetworkInfo::GetHostName(-1), "");
  EXPECT_EQ(VQNetworkInfo::GetAddress(count), 0u);
}

}  // namespace
