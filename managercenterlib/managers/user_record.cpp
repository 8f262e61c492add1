#include "managers/user_record.h"

#include <algorithm>
#include <cstring>

#include "common/wipe.h"

const VQUserIdList kUserIdLists[4] = {
    {"TermList", &VQUser::termIds, &VQUser::termCount},
    {"Captures", &VQUser::captureIds, &VQUser::captureCount},
    {"Mics", &VQUser::micIds, &VQUser::micCount},
    {"Fires", &VQUser::fireIds, &VQUser::fireCount},
};

namespace {

constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 100;

#define VQ_USER_ID_LIST(element, ids, count)                                             \
  xml::IdList(element, "t", "i", XML_FIELD(VQUser, ids), XML_FIELD(VQUser, count)) \
      .AnyRowName()                                                                      \
      .AtMost(kMaxUserIds)

constexpr xml::Field kUserFields[] = {
    xml::Int("id", XML_FIELD(VQUser, id)).Default(-1),
    xml::Text("name", XML_FIELD(VQUser, name)),
    xml::Int("lv", XML_FIELD(VQUser, lv)).Default(kMinLevel).Clamp(kMinLevel, kMaxLevel),
    xml::Text("fn", XML_FIELD(VQUser, fn)),
    xml::Text("pw", XML_FIELD(VQUser, pw)).Secret(),
    xml::Text("m", XML_FIELD(VQUser, m)),
    xml::Int("ml", XML_FIELD(VQUser, ml)),
    xml::Int("tl", XML_FIELD(VQUser, tl)),
    VQ_USER_ID_LIST("TermList", termIds, termCount),
    VQ_USER_ID_LIST("Captures", captureIds, captureCount),
    VQ_USER_ID_LIST("Mics", micIds, micCount),
    VQ_USER_ID_LIST("Fires", fireIds, fireCount),
};
#undef VQ_USER_ID_LIST

}  // namespace

constexpr xml::RecordDesc kUserRecord = xml::Describe<VQUser>("User", kUserFields);

void InitUser(VQUser& user) { xml::InitRecord(kUserRecord, &user); }

void FreeUser(VQUser& user) { xml::FreeRecord(kUserRecord, &user); }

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
  WipeBytes(src.pw, sizeof src.pw);
  InitUser(src);
}
