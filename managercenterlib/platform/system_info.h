// Facts about the machine: its IPv4 interfaces, the time zone, the processor count,
// and directory creation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Ipv4Interface {
  uint32_t address;  // host byte order
  std::string addressText;
};

// The machine's IPv4 interfaces in the system's order; empty when the query fails.
std::vector<Ipv4Interface> ListIpv4Interfaces();

// The host name registered for an IPv4 address (host byte order); empty when none.
std::string ReverseLookup(uint32_t address);

// The local time zone's offset east of UTC in whole hours, truncated toward zero;
// 0 when it cannot be told.
int TimeZoneHours();

int ProcessorCount();

// 0 when `path` is a directory now (made or already there); -1 otherwise.
int MakeDirectory(const char* path);

}  // namespace platform
