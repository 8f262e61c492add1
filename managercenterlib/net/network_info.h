// The machine's IPv4 interfaces, read once per process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_info.h"

struct VQNetworkInterface {
  uint32_t address;  // host byte order
  std::string addressText;
  std::string name;  // the host name found for the address, else the address text
};

class VQNetworkInfo {
 public:
  // Reads the interface list the first time it is called; later calls change nothing,
  // also when the first one found no interface.
  static void Load(bool lookupNames);

  // Each loads the list (with names) first. An index outside the list gives 0 or "".
  static int GetCount();
  static uint32_t GetAddress(int i);
  static const char* GetAddressText(int i);
  static const char* GetHostName(int i);

  // The records of `interfaces` in their order, except that a loopback interface in the
  // first place trades places with the second. `lookup` (may be null) names an address.
  static std::vector<VQNetworkInterface> MakeRecords(const std::vector<platform::Ipv4Interface>& interfaces,
                                                     std::string (*lookup)(uint32_t address));
};
