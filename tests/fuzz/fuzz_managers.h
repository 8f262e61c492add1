// What the fuzz harnesses of the server's input share: host callbacks for the managers of
// a centre's table that read every byte of every record they are handed (so that a read
// past an array or a field shows under AddressSanitizer), and the request codes that some
// receiver owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "center/manage_center.h"
#include "center/manager_table.h"
#include "fuzz_check.h"
#include "managercenter.h"
#include "managers/call_strategy_mgr.h"
#include "managers/captrue_manage.h"
#include "managers/record_xml.h"
#include "managers/region_manage.h"
#include "managers/switch_power_manage.h"
#include "managers/terminal_manage.h"
#include "managers/terminal_maps_view_mgr.h"
#include "managers/user_manage.h"
// Microphones, fire inputs and broadcasts.
#include "managers/broadcast_manage.h"
#include "managers/fire_manage.h"
#include "managers/mic_manage.h"

namespace fuzz {

// A text field of a record is terminated inside its array.
template <size_t N>
void RequireText(const char (&field)[N]) {
  // The search stops after N bytes, so a field that fills its array without a terminator fails
  // here instead of being read past its end. N comes from the array reference, so a plain pointer
  // does not compile.
  Require(std::memchr(field, '\0', N) != nullptr);
}

// An id list: `count` ids behind a pointer that is null exactly when there are none.
inline void TouchIds(const int32_t* ids, int32_t count) {
  // Comparing the two conditions rejects both mismatches: a count of 0 with a pointer, and a count
  // of 3 with null. The range comes first because a negative count cast to size_t below would
  // become a huge length.
  Require(count >= 0 && count <= xml::kMaxRows && (count == 0) == (ids == nullptr));
  if (ids) Touch(ids, sizeof *ids * static_cast<size_t>(count));
}

inline void CheckHead(const VQBaseTerminal& head) {
  RequireText(head.ip);
  RequireText(head.name);
}

// OneRecord picks among these overloads by record type. A new one must stand above OneRecord,
// since a record declared outside this namespace does not make the compiler look here again when
// the template is instantiated.
inline void Check(const VQTerminal& r) {
  CheckHead(r.head);
  RequireText(r.context);
  RequireText(r.media);
}
inline void Check(const VQCap& r) { CheckHead(r.head); }
inline void Check(const VQSwitchPower& r) {
  CheckHead(r.head);
  RequireText(r.memo);
}
inline void Check(const VQRegion& r) {
  RequireText(r.name);
  RequireText(r.text2);
  TouchIds(r.ids, r.count);
}
inline void Check(const VQUser& r) {
  RequireText(r.name);
  RequireText(r.fn);
  RequireText(r.pw);
  RequireText(r.m);
  TouchIds(r.termIds, r.termCount);
  TouchIds(r.captureIds, r.captureCount);
  TouchIds(r.micIds, r.micCount);
  TouchIds(r.fireIds, r.fireCount);
}
inline void Check(const YVCallStrategy& r) {
  RequireText(r.name);
  TouchIds(r.ids, r.count);
}
// Empty because no field needs a check beyond the touch of the whole record in OneRecord, which
// still needs an overload to call.
inline void Check(const YVTerminalMapsViewItem&) {}

// Microphones, fire inputs and broadcasts.
template <class Row>
void TouchRows(const Row* rows, int32_t count, int32_t cap) {
  // The callers loop over the rows right after this call and rely on the count and pointer having
  // been checked here. The cap is a parameter because the lists have different limits.
  Require(count >= 0 && count <= cap && (count == 0) == (rows == nullptr));
  if (rows) Touch(rows, sizeof *rows * static_cast<size_t>(count));
}
inline void CheckMapRegion(const VQMicMapRegion& r) {
  RequireText(r.region.name);
  TouchIds(r.region.ids, r.region.count);
}
inline void Check(const VQMic& r) {
  CheckHead(r.head);
  TouchRows(r.regions, r.regionCount, VQ_MAX_MIC_REGIONS);
  for (int32_t i = 0; i < r.regionCount; ++i) CheckMapRegion(r.regions[i]);
  TouchRows(r.terms, r.termCount, VQ_MAX_MIC_TERMS);
}
inline void Check(const VQFire& r) {
  CheckHead(r.head);
  RequireText(r.memo);
  TouchRows(r.regions, r.regionCount, VQ_MAX_FIRE_REGIONS);
  for (int32_t i = 0; i < r.regionCount; ++i) {
    RequireText(r.regions[i].m);
    TouchIds(r.regions[i].task.terminal_ids, static_cast<int32_t>(r.regions[i].task.terminal_count));
  }
}
// The length leaves out the terminator, so one byte more is touched: a length of 5 reads 6 bytes,
// and a non-null text of length 0 still reads one. Null is accepted only with length 0.
inline void TouchText(const char* text, int32_t length) {
  Require(length >= 0 && (text != nullptr || length == 0));
  if (text) Touch(text, static_cast<size_t>(length) + 1);
}
inline void Check(const VQBroadcast& r) {
  TouchText(r.code, r.code_len);
  TouchText(r.name, r.name_len);
  TouchText(r.ip, r.ip_len);
  TouchText(r.mdir, r.mdir_len);
  // Regions of a broadcast are held to the general row cap, not to the smaller-scoped limits that
  // microphones and fire inputs have of their own.
  TouchRows(r.regions, r.regionCount, xml::kMaxRows);
  for (int32_t i = 0; i < r.regionCount; ++i) CheckMapRegion(r.regions[i]);
  TouchIds(r.externals, r.externalCount);
  TouchRows(r.files, r.fileCount, xml::kMaxRows);
  for (int32_t i = 0; i < r.fileCount; ++i) {
    RequireText(r.files[i].name);
    RequireText(r.files[i].path);
  }
}

template <class Record>
void VQ_CALLBACK OneRecord(const Record* record) {
  // The struct's own bytes are touched before Check follows the pointers and counts stored in
  // them.
  Require(record != nullptr);
  Touch(record, sizeof *record);
  Check(*record);
}

template <class Record>
void VQ_CALLBACK RecordList(const Record* records, int count) {
  // Looser than TouchIds: an empty list may come with a non-null pointer, which is then not read.
  Require(count >= 0 && count <= xml::kMaxRows && (count == 0 || records != nullptr));
  for (int i = 0; i < count; ++i) OneRecord(&records[i]);
}

// The list arrives in a wrapper struct that must be present even when it holds no records.
inline void VQ_CALLBACK SwitchPowerList(const VQSwitchPowerList* list) {
  Require(list != nullptr);
  RecordList(list->records, list->count);
}

// Unlike the switch power list, a null wrapper is accepted here and nothing is checked.
inline void VQ_CALLBACK BroadcastList(const VQBroadcastList* list) {
  if (list) RecordList(list->records, list->count);
}

// Adding the id to the sink makes use of its value; the cast turns a negative id into an unsigned
// one.
inline void VQ_CALLBACK Deleted(int id) { g_sink = g_sink + static_cast<unsigned>(id); }

// Every manager of the table that takes host callbacks gets the touching ones.
inline void SetTouchingCallbacks(const VQManagerTable& table) {
  // A manager that the lookup does not find is skipped, so a table holding only some of them works
  // too.
  if (auto* m = table.Get<VQTerminalManage>(VQTerminalManage::kTableIndex))
    m->SetCallbacks(&RecordList<VQTerminal>, &Deleted, &OneRecord<VQTerminal>);
  if (auto* m = table.Get<VQCaptrueManage>(VQCaptrueManage::kTableIndex))
    m->SetCallbacks(&RecordList<VQCap>, &Deleted, &OneRecord<VQCap>);
  if (auto* m = table.Get<VQRegionManage>(VQRegionManage::kTableIndex))
    m->SetCallbacks(&RecordList<VQRegion>, &Deleted, &OneRecord<VQRegion>);
  if (auto* m = table.Get<VQSwitchPowerManage>(VQSwitchPowerManage::kTableIndex))
    m->SetCallbacks(&SwitchPowerList, &Deleted, &OneRecord<VQSwitchPower>);
  if (auto* m = table.Get<VQUserManage>(VQUserManage::kTableIndex))
    m->SetCallbacks(&RecordList<VQUser>, &Deleted, &OneRecord<VQUser>);
  // The deletion callback comes last here, after the single record one, unlike in the calls above.
  if (auto* m = table.Get<YVTerminalMapsViewMgr>(YVTerminalMapsViewMgr::kTableIndex))
    m->SetCallbacks(&RecordList<YVTerminalMapsViewItem>, &OneRecord<YVTerminalMapsViewItem>, &Deleted);
  if (auto* m = table.Get<YVCallStrategyMgr>(YVCallStrategyMgr::kTableIndex))
    m->SetCallbacks(&RecordList<YVCallStrategy>, &Deleted, &OneRecord<YVCallStrategy>);
  // Microphones, fire inputs and broadcasts.
  if (auto* m = table.Get<VQMicManage>(VQMicManage::kTableIndex))
    m->SetCallbacks(&RecordList<VQMic>, &OneRecord<VQMic>, &Deleted, &OneRecord<VQMic>);
  // The single record callback is passed twice, on either side of the deletion one.
  if (auto* m = table.Get<VQFireManage>(VQFireManage::kTableIndex))
    m->SetCallbacks(&RecordList<VQFire>, &OneRecord<VQFire>, &Deleted, &OneRecord<VQFire>);
  if (auto* m = table.Get<VQBroadcastManage>(VQBroadcastManage::kTableIndex))
    m->SetCallbacks(&BroadcastList, &OneRecord<VQBroadcast>, &Deleted, &OneRecord<VQBroadcast>);
}

// The request codes that the login or online handler or a manager of the table owns,
// in ascending order.
inline std::vector<int> OwnedCodes(const VQManageCenter& centre) {
  // The bound is inclusive, and a code above it is never reported even if a manager owns it.
  constexpr int kHighestCode = 1024;
  std::vector<int> codes;
  for (int code = 0; code <= kHighestCode; ++code) {
    // IsMyId answers 0 for a code that is owned, hence the comparisons with 0.
    bool owned = centre.LoginHandler()->IsMyId(code) == 0 || centre.OnlineHandler()->IsMyId(code) == 0;
    // Once an owner is found, the remaining managers are not asked, and a code with several owners
    // is still listed once.
    centre.Managers().ForEach([&](VQBaseMgr& m) { owned = owned || m.IsMyId(code) == 0; });
    if (owned) codes.push_back(code);
  }
  return codes;
}

}  // namespace fuzz
