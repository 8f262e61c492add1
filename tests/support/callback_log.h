// Host callbacks for tests: plain functions that log copies of what they received.
//
// CallbackLog<Record, Copy> gives a list, a one-record and a deleted-item callback; Copy
// is built from a Record (the record itself for records without pointers, a deep copy for
// records that point to arrays the library frees after the call).
//
// The callbacks run on a centre's run thread and log under a lock. A test reads the logs
// once the request or barrier that caused the calls has returned (CentreFanout), which
// orders every call before the read.
#pragma once

#include <mutex>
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
    std::lock_guard<std::mutex> hold(mutex);
    lists.push_back(std::move(call));
  }
  static void VQ_CALLBACK One(const Record* record) {
    Copy copy(*record);
    std::lock_guard<std::mutex> hold(mutex);
    ones.push_back(std::move(copy));
  }
  static void VQ_CALLBACK Deleted(int id) {
    std::lock_guard<std::mutex> hold(mutex);
    deleted.push_back(id);
  }

  static void Reset() {
    std::lock_guard<std::mutex> hold(mutex);
    lists.clear();
    ones.clear();
    deleted.clear();
  }

  static inline std::mutex mutex;
  static inline std::vector<ListCall> lists;
  static inline std::vector<Copy> ones;
  static inline std::vector<int> deleted;
};
