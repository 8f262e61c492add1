#include "platform/crash_dump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr int64_t kZoneOffsetSeconds = 8 * 3600;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMaxFrames = 64;

struct sigaction g_previous[kSignalCount];

// Builds a NUL-terminated text in a fixed buffer; false once it no longer fits.
// Signal-safe.
class Line {
 public:
  Line(char* buffer, size_t size) : buffer_(buffer), size_(size) {}
  bool Text(const char* text) {
    while (*text) {
      if (at_ + 1 >= size_) return ok_ = false;
      buffer_[at_++] = *text++;
    }
    buffer_[at_] = '\0';
    return ok_;
  }
  bool Number(int64_t value) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    if (negative) digits[n++] = '-';
    char text[25];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    return Text(text);
  }
  bool Hex(uintptr_t value) {
    char text[2 + 2 * sizeof value + 1] = "0x";
    for (size_t i = 0; i < 2 * sizeof value; ++i) {
      text[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof value - 1 - i))) & 0xF];
    }
    text[sizeof text - 1] = '\0';
    return Text(text);
  }
 private:
  char* buffer_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Civil date of a day count since 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int64_t* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

bool WriteAll(int fd, const char* data, size_t len) {
  while (len > 0) {
    const ssize_t n = write(fd, data, len);
    if (n < 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteText(int fd, const char* text) { return WriteAll(fd, text, strlen(text)); }

bool CopyMemoryMap(int fd) {
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return true;  // a dump without the map is still a dump
  char chunk[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(maps, chunk, sizeof chunk);
    if (n <= 0) break;
    if (!WriteAll(fd, chunk, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  close(maps);
  return ok;
}

void OnFatalSignal(int signal, siginfo_t* info, void* /*context*/) {
  WriteCrashDump(signal, info ? info->si_addr : nullptr);
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal) sigaction(signal, &g_previous[i], nullptr);
  }
  raise(signal);
}

}  // namespace

bool FormatCrashDumpName(int64_t unixSeconds, char* out, size_t size) {
  const int64_t t = unixSeconds + kZoneOffsetSeconds;
  int64_t days = t / 86400;
  int64_t secondOfDay = t % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  int64_t year;
  int month, day;
  CivilFromDays(days, &year, &month, &day);
  Line name(out, size);
  name.Text("dump_");
  name.Number(year);
  name.Text("-");
  name.Number(month);
  name.Text("-");
  name.Number(day);
  name.Text("_");
  name.Number(secondOfDay / 3600);
  name.Text("_");
  name.Number(secondOfDay / 60 % 60);
  name.Text("_");
  name.Number(secondOfDay % 60);
  return name.Text(".DMP");
}

bool WriteCrashDump(int signal, const void* faultAddress) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char name[260];
  if (!FormatCrashDumpName(now.tv_sec, name, sizeof name)) return false;
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;  // also when the file was there before

  char header[256];
  Line line(header, sizeof header);
  line.Text("signal ");
  line.Number(signal);
  line.Text(" at ");
  line.Hex(reinterpret_cast<uintptr_t>(faultAddress));
  line.Text(", unix time ");
  line.Number(now.tv_sec);
  line.Text("\nstack:\n");
  ok = ok && WriteText(fd, header);

  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  for (int i = 0; ok && i < count; ++i) {
    char frame[32];
    Line text(frame, sizeof frame);
    text.Hex(reinterpret_cast<uintptr_t>(frames[i]));
    text.Text("\n");
    ok = WriteText(fd, frame);
  }
  ok = ok && WriteText(fd, "memory map:\n") && CopyMemoryMap(fd);
  ok = close(fd) == 0 && ok;
  return ok;
}

bool InstallCrashDumpFilter() {
  static bool installed = false;  // a second install would chain the filter to itself
  if (installed) return true;
  installed = true;
  // backtrace loads its unwinder on first use, which is not safe inside a handler.
  void* warmUp[1];
  backtrace(warmUp, 1);
  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  bool ok = true;
  for (int i = 0; i < kSignalCount; ++i) {
    ok = sigaction(kSignals[i], &action, &g_previous[i]) == 0 && ok;
  }
  return ok;
}

}  // namespace platform
