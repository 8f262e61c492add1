/*
 * Takes the interface list from the platform once, under a once-flag, and serves it by index from
 * a vector that lives until the process ends. The indexed accessors share one bounds check that
 * loads the list first, so callers need no explicit Load.
 */
#include "net/network_info.h"

#include <mutex>
#include <utility>

namespace {

std::once_flag g_loaded;
// Filled once and never changed or freed, so the texts handed out stay valid.
std::vector<VQNetworkInterface>* g_records = nullptr;

const VQNetworkInterface* Record(int i) {
  VQNetworkInfo::Load(true);
  if (!g_records || i < 0 || static_cast<size_t>(i) >= g_records->size()) return nullptr;
  return &(*g_records)[static_cast<size_t>(i)];
}

}  // namespace

std::vector<VQNetworkInterface> VQNetworkInfo::MakeRecords(
    const std::vector<platform::Ipv4Interface>& interfaces, std::string (*lookup)(uint32_t address)) {
  std::vector<VQNetworkInterface> records;
  records.reserve(interfaces.size());
  for (const platform::Ipv4Interface& in : interfaces) {
    std::string name = lookup ? lookup(in.address) : std::string();
    if (name.empty()) name = in.addressText;
    records.push_back({in.address, in.addressText, std::move(name)});
  }
  // Loopback gives up index 0 when there is another interface: loopback, A, B becomes A, loopback,
  // B.
  if (records.size() >= 2 && records[0].addressText == "127.0.0.1") std::swap(records[0], records[1]);
  return records;
}

void VQNetworkInfo::Load(bool lookupNames) {
  // The first caller decides about names for the whole process: after Load(false) each name stays
  // the address text, even when an accessor later asks for names.
  std::call_once(g_loaded, [lookupNames] {
    g_records = new std::vector<VQNetworkInterface>(
        MakeRecords(platform::ListIpv4Interfaces(), lookupNames ? &platform::ReverseLookup : nullptr));
  });
}

int VQNetworkInfo::GetCount() {
  Load(true);
  return g_records ? static_cast<int>(g_records->size()) : 0;
}

uint32_t VQNetworkInfo::GetAddress(int i) {
  const VQNetworkInterface* r = Record(i);
  return r ? r->address : 0;
}

const char* VQNetworkInfo::GetAddressText(int i) {
  const VQNetworkInterface* r = Record(i);
  return r ? r->addressText.c_str() : "";
}

const char* VQNetworkInfo::GetHostName(int i) {
  const VQNetworkInterface* r = Record(i);
  return r ? r->name.c_str() : "";
}
