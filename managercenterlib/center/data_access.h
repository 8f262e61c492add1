// The data functions of the C interface select what they call by a code: a data type
// (VQDataType, 0 to 24) for the five record functions, a callback code (VQCallbackCode,
// 0 to 45) for the callback registration. These tables hold the handle-checked entry
// that each code reaches: it checks the handle and calls one method or setter of the
// centre, whose result it returns (0 for a setter; -1 for a null or dead handle).
#pragma once

#include "managercenter.h"

using VQListEntry = int (*)(VQCenterHandle h);
using VQRecordEntry = int (*)(VQCenterHandle h, void* record);
using VQIdEntry = int (*)(VQCenterHandle h, int id);
using VQCallbackEntry = int (*)(VQCenterHandle h, void* callback);

// What one data type accepts; null where the function answers the type with -1.
struct VQDataRow {
  VQListEntry list;
  VQRecordEntry update;
  VQRecordEntry add;
  VQIdEntry remove;
  VQIdEntry byId;
};

constexpr int kVQDataTypeCount = 25;
constexpr int kVQCallbackCodeCount = 46;

// The row of `type`; null outside the table.
const VQDataRow* DataRowOf(int type);
// The setter of callback `code`, which passes the host's pointer in that callback's
// position and null in the others; null outside the table.
VQCallbackEntry CallbackEntryOf(int code);
