// The base of the managers whose host tells apart a record it asked for (the one-record
// callback) from a record the server pushed (the pushed callback): microphones, fire
// inputs and broadcasts. The pushed callback is VQRecordManage's record callback, so
// TellRecord and TellEachRow reach it.
#pragma once

#include "managers/record_manage.h"

template <class Record, class ListCallback, class RecordCallback>
class VQOneAndPushedManage : public VQRecordManage<Record, ListCallback, RecordCallback> {
 public:
  // Null keeps the stored callback.
  void SetCallbacks(ListCallback list, RecordCallback one, VQDeletedItemCallback deleted, RecordCallback pushed) {
    VQRecordManage<Record, ListCallback, RecordCallback>::SetCallbacks(list, deleted, pushed);
    KeepUnlessNull(one_, one);
  }

 protected:
  using VQRecordManage<Record, ListCallback, RecordCallback>::VQRecordManage;

  // The one-record callback with `record`, when it is set.
  void TellOne(const Record& record) const {
    if (RecordCallback one = one_.load()) one(&record);
  }

 private:
  VQCallbackSlot<RecordCallback> one_{nullptr};
};
