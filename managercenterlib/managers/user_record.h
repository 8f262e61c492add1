// Life of a VQUser record: its new-record values, deep copies, and freeing of its id
// lists. The password field is wiped whenever a record is freed.
#pragma once

#include <cstdint>

#include "managercenter.h"

// The most ids one list of a user holds.
constexpr int32_t kMaxUserIds = 65535;

// The values of a new record: all zero, id -1, level 1, texts empty, no id lists. Any id
// lists `user` held are not freed (use FreeUser for a record that owns lists).
void InitUser(VQUser& user);

// Releases the four id lists and wipes the password; the record is then a new record.
void FreeUser(VQUser& user);

// `dst` (freed first) becomes a copy of `src` with lists of its own. A count beyond
// kMaxUserIds is cut to it; a null list or a count below 1 gives an empty list.
void CopyUser(VQUser& dst, const VQUser& src);

// `dst` (freed first) takes over the fields and id lists of `src`, which becomes a new
// record.
void MoveUser(VQUser& dst, VQUser& src);

// The four id lists of a user, for code that treats them alike.
struct VQUserIdList {
  const char* element;  // the XML element that carries the list
  int32_t* VQUser::*ids;
  int32_t VQUser::*count;
};
extern const VQUserIdList kUserIdLists[4];

// Owns one VQUser and its id lists.
class VQUserRecord {
 public:
  VQUserRecord() { InitUser(user_); }
  ~VQUserRecord() { FreeUser(user_); }
  VQUserRecord(const VQUserRecord& other) : VQUserRecord() { CopyUser(user_, other.user_); }
  VQUserRecord& operator=(const VQUserRecord& other) {
    if (this != &other) CopyUser(user_, other.user_);
    return *this;
  }
  VQUserRecord(VQUserRecord&& other) noexcept : VQUserRecord() { MoveUser(user_, other.user_); }
  VQUserRecord& operator=(VQUserRecord&& other) noexcept {
    if (this != &other) MoveUser(user_, other.user_);
    return *this;
  }

  VQUser& Get() { return user_; }
  const VQUser& Get() const { return user_; }
  VQUser* operator->() { return &user_; }
  const VQUser* operator->() const { return &user_; }

 private:
  VQUser user_;
};
