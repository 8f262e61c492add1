// Host callbacks for tests: plain functions that log copies of what they received.
//
// CallbackLog<Record, Copy> gives a list, a one-record and a deleted-item callback; Copy
// is built from a Record (the record itself for records without pointers, a deep copy for
// records that point to arrays the library frees after the call).
#pragma once

#include <vector>

#include "managercenter.h"

template <class Record, class Copy = Record>
struct CallbackLog {
  struct ListCall {
    bool nullArray;
    std::vector<Copy> records;
  };

  static void VQ_CALLBACK List(const Record* records, int count) {
    ListCall call{records == nullptr, {}};
    for (int i = 0; records && i < count; ++i) call.records.push_back(Copy(records[i]));
    lists.push_back(std::move(call));
  }
  static void VQ_CALLBACK One(const Record* record) { ones.push_back(Copy(*record)); }
  static void VQ_CALLBACK Deleted(int id) { deleted.push_back(id); }

  static void Reset() {
    lists.clear();
    ones.clear();
    deleted.clear();
  }

  static inline std::vector<ListCall> lists;
  static inline std::vector<Copy> ones;
  static inline std::vector<int> deleted;
};
