#include "managers/user_record.h"

#include <algorithm>
#include <cstring>

const VQUserIdList kUserIdLists[4] = {
    {"TermList", &VQUser::termIds, &VQUser::termCount},
    {"Captures", &VQUser::captureIds, &VQUser::captureCount},
    {"Mics", &VQUser::micIds, &VQUser::micCount},
    {"Fires", &VQUser::fireIds, &VQUser::fireCount},
};

namespace {

// Overwrites the bytes in a way the compiler does not drop as a dead store.
void WipePassword(VQUser& user) {
  volatile char* p = user.pw;
  for (size_t i = 0; i < sizeof user.pw; ++i) p[i] = 0;
}

}  // namespace

void InitUser(VQUser& user) {
  std::memset(&user, 0, sizeof user);
  user.id = -1;
  user.lv = 1;
}

void FreeUser(VQUser& user) {
  for (const VQUserIdList& list : kUserIdLists) delete[] (user.*list.ids);
  WipePassword(user);
  InitUser(user);
}

void CopyUser(VQUser& dst, const VQUser& src) {
  if (&dst == &src) return;
  FreeUser(dst);
  dst = src;
  for (const VQUserIdList& list : kUserIdLists) {
    dst.*list.ids = nullptr;
    dst.*list.count = 0;
  }
  for (const VQUserIdList& list : kUserIdLists) {
    const int32_t* from = src.*list.ids;
    const int32_t count = from ? std::min(src.*list.count, kMaxUserIds) : 0;
    if (count < 1) continue;
    dst.*list.ids = new int32_t[count];
    std::copy(from, from + count, dst.*list.ids);
    dst.*list.count = count;
  }
}

void MoveUser(VQUser& dst, VQUser& src) {
  if (&dst == &src) return;
  FreeUser(dst);
  dst = src;
  WipePassword(src);
  InitUser(src);
}
