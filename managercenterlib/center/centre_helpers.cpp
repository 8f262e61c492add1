#include <cstdio>

#include "center/manage_center.h"
#include "platform/clock.h"

int VQManageCenter::DiscardText(const char* /*text*/) { return 0; }

int VQManageCenter::DiscardId(int /*id*/) { return 0; }

int VQManageCenter::DiscardPlayTaskCall() { return 0; }

int64_t VQManageCenter::ParseCompactDateTime(const char* text) {
  if (!text) return -1;
  int year, month, day, hour, minute, second;
  if (std::sscanf(text, "%4d%2d%2d%2d%2d%2d", &year, &month, &day, &hour, &minute, &second) != 6) return -1;
  return platform::LocalTimeToSeconds(year, month, day, hour, minute, second);
}
