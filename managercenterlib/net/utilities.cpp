#include "net/utilities.h"

#include <atomic>
#include <mutex>

#include "platform/clock.h"
#include "platform/system_info.h"

namespace {

// Zero until InitClock: GetClockMs is then the monotonic clock itself.
std::atomic<int64_t> g_wallStartMs{0};
std::atomic<int64_t> g_baseMs{0};
std::once_flag g_clockInitialised;

}  // namespace

uint64_t GetClockMs() {
  const int64_t now = static_cast<int64_t>(platform::MonotonicMs());
  return static_cast<uint64_t>(now + g_wallStartMs.load(std::memory_order_acquire) -
                               g_baseMs.load(std::memory_order_acquire));
}

int64_t GetElapsedUs() {
  return (static_cast<int64_t>(platform::MonotonicMs()) - g_baseMs.load(std::memory_order_acquire)) * 1000;
}

int InitClock() {
  int result = 1;
  std::call_once(g_clockInitialised, [&result] {
    const int64_t wallStartMs = platform::CalendarSeconds() * 1000;
    g_baseMs.store(static_cast<int64_t>(platform::MonotonicMs()), std::memory_order_release);
    g_wallStartMs.store(wallStartMs, std::memory_order_release);
    result = static_cast<int>(static_cast<uint32_t>(wallStartMs));
  });
  return result;
}

uint64_t SwapBytes64(uint64_t value) {
  uint64_t out = 0;
  for (int i = 0; i < 8; ++i, value >>= 8) out = (out << 8) | (value & 0xFF);
  return out;
}

uint64_t ByteSwap64(uint64_t value) { return SwapBytes64(value); }

uint64_t MsToNtpTime(int64_t ms) {
  const uint64_t seconds = static_cast<uint64_t>(ms / 1000);
  const double fraction = static_cast<double>(ms % 1000) * 4294967296.0 / 1000.0;
  return (seconds << 32) | static_cast<uint32_t>(static_cast<int64_t>(fraction));
}

int GetTimeZoneHours() { return platform::TimeZoneHours(); }

int MakeDir(const char* path) { return path ? platform::MakeDirectory(path) : -1; }

int MakeDirs(char* path) {
  if (!path) return -1;
  for (char* p = path; *p; ++p) {
    if (*p != '/' && *p != '\\') continue;
    // A separator in the first place is the root, which exists.
    if (p != path) {
      *p = '\0';
      MakeDir(path);
    }
    *p = '/';
  }
  return MakeDir(path);
}

int GetCpuCount() { return platform::ProcessorCount(); }

int AlwaysOne() { return 1; }

char HexDigit(int v) { return "0123456789ABCDEF"[v & 0xF]; }

int HexValue(int c) {
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 55;
  return 0;
}

std::string BytesToHex(const unsigned char* data, unsigned len) {
  std::string out;
  if (!data || len == 0) return out;
  out.reserve(len * 3 - 1);
  for (unsigned i = 0; i < len; ++i) {
    if (i > 0) out.push_back(' ');
    out.push_back(HexDigit(data[i] >> 4));
    out.push_back(HexDigit(data[i] & 0xF));
  }
  return out;
}

int HexToBytes(std::string_view hex, unsigned char* out, size_t capacity) {
  int tokens = 0;
  auto emit = [&](std::string_view token) {
    const int high = token.size() > 0 ? HexValue(static_cast<unsigned char>(token[0])) : 0;
    const int low = token.size() > 1 ? HexValue(static_cast<unsigned char>(token[1])) : 0;
    if (out && static_cast<size_t>(tokens) < capacity) out[tokens] = static_cast<unsigned char>(high * 16 + low);
    ++tokens;
  };
  size_t start = 0;
  for (size_t blank; (blank = hex.find(' ', start)) != std::string_view::npos; start = blank + 1)
    emit(hex.substr(start, blank - start));
  if (start < hex.size()) emit(hex.substr(start));
  return tokens;
}
