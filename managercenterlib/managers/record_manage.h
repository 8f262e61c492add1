// What the managers of one kind of server record share: terminals, captures, switches,
// regions, users, map items, call strategies, and every later kind that is listed and
// pushed the same way.
//
// Such a manager keeps two host callbacks, one for a whole list and one for a single
// record, set together with the deleted-item callback, and reads every reply and push
// through its record's table (record_xml.h), from the document that the dispatch parsed
// once (VQReceived). The records of a list, replied or pushed, are read into storage that
// the manager keeps for its next list (xml::RecordStorage): the host sees them only during
// its callback, as new records. A reply or a push reaches the host in one of a few ways,
// each one function here:
//
//   a list reply                     TellList      the list callback once, with every row
//   a pushed list                    TellEachRow   the record callback once per row, in order
//   a reply or push of one record    TellRecordIn  the record callback with that record
//   the reply to an add              KeepAddedId   the id the reply carries back to its own
//                                                  request, which the centre writes into the
//                                                  host's record (KeepAndTellAdded: and the
//                                                  record callback hears of the record)
//   any other owned reply            ReplyArrived  the reply slot hears that it arrived
//
// A manager derives from VQRecordManage<Record, ListCallback, RecordCallback>, hands its
// record table to the constructor, and keeps in its own file what is its own: its table
// position, codes, push roots, Data and tag texts, the requests it sends (each one of
// VQTermBaseManage's forms), and which reply or push goes where. A kind that is listed,
// added, updated and deleted with one request each hands its replies to
// OnListAddUpdateDeleteReply. Examples: terminal_manage.cpp (a list, list pushes and
// owned replies that tell nothing), region_manage.cpp (list, add, update and delete),
// captrue_manage.cpp and switch_power_manage.cpp (list replies of a form of their own).
//
// The callbacks are set by host threads and read by the run thread; everything else runs
// on the run thread, inside the dispatch of one message.
#pragma once

#include <atomic>

#include <tinyxml.h>

#include "managercenter.h"
#include "managers/record_xml.h"
#include "managers/term_base_manage.h"
#include "net/base_mgr.h"
#include "net/mgr_msg.h"

// A host callback slot: set by host threads, read by the run thread.
template <class Callback>
using VQCallbackSlot = std::atomic<Callback>;

// The setters' rule: a non-null callback replaces the stored one, null keeps it.
template <class Callback>
void KeepUnlessNull(VQCallbackSlot<Callback>& slot, Callback callback) {
  if (callback) slot.store(callback);
}

template <class Record, class ListCallback, class RecordCallback>
class VQRecordManage : public VQTermBaseManage, public VQBaseMgr {
 public:
  // Null keeps the stored callback.
  void SetCallbacks(ListCallback list, VQDeletedItemCallback deleted, RecordCallback one) {
    KeepUnlessNull(list_, list);
    if (deleted) SetDeletedItemCallback(deleted);
    KeepUnlessNull(one_, one);
  }

  // Stores each callback as it comes, null included (a null clears its callback).
  void StoreCallbacks(ListCallback list, VQDeletedItemCallback deleted, RecordCallback one) {
    list_.store(list);
    SetDeletedItemCallback(deleted);
    one_.store(one);
  }

  // Forgets the list, record and deleted-item callbacks.
  void ClearCallbacks() {
    list_.store(nullptr);
    one_.store(nullptr);
    SetDeletedItemCallback(nullptr);
  }

  // A deletion of this kind needs nothing before the deleted-item callback.
  void OnItemDeleted(int) override {}

 protected:
  using Owned = xml::OwnedRecord<Record>;

  // The codes of a kind that is listed, added, updated and deleted with one request each.
  struct ListAddUpdateDeleteCodes {
    int list;
    int add;
    int update;
    int remove;
  };

  // `record` describes the record; its element is the one that carries a single record
  // in replies and pushes.
  explicit VQRecordManage(const xml::RecordDesc& record) : record_(record) {}

  // The rows of the top-level element `list` of `doc` (every child element for a null
  // `row`); an array never made when the document has no such element. The array's storage
  // is the manager's, kept for the next list when the array ends.
  xml::RecordArray<Record> ReadList(const TiXmlDocument& doc, const char* list, const char* row = nullptr) {
    return xml::ReadRows<Record>(record_, xml::TopLevel(doc, list), row, &listStorage_);
  }

  // The stored list callback, for a kind whose list reply has a form of its own.
  ListCallback GetListCallback() const { return list_.load(); }

  // The list callback with every row, and with null for a list of none or no list at all.
  void TellList(xml::RecordArray<Record> rows) const {
    if (ListCallback list = list_.load()) list(rows.size() > 0 ? rows.data() : nullptr, rows.size());
  }

  // The record callback once for each row of the top-level element `list` of `doc`.
  void TellEachRow(const TiXmlDocument& doc, const char* list, const char* row = nullptr) {
    xml::RecordArray<Record> rows = ReadList(doc, list, row);
    if (RecordCallback one = one_.load())
      for (const Record& record : rows) one(&record);
  }

  // The record callback with `record`, when it is set.
  void TellRecord(const Record& record) const {
    if (RecordCallback one = one_.load()) one(&record);
  }

  // The record callback with the record of the top-level record element, read into a new
  // record; nothing when there is no such element.
  void TellRecordIn(const TiXmlDocument& doc) const {
    Owned record(record_);
    if (xml::ReadRecordDocument(doc, record_.element, record)) TellRecord(record.Get());
  }

  // The reply to an add: the id of the record it holds, 0 when it holds none, goes back
  // to the add that waits for this reply (VQMgrMsg::SetReplyId).
  void KeepAddedId(const TiXmlDocument& doc) {
    Owned added(record_);
    ReadAdded(doc, added);
  }
  // The same, and the record callback hears of the record it carries.
  void KeepAndTellAdded(const TiXmlDocument& doc) {
    Owned added(record_);
    if (ReadAdded(doc, added)) TellRecord(added.Get());
  }
  // The error reply to the list request `listCode`: the list callback hears of no list
  // (null, 0). Other codes do nothing.
  void TellNoListOnError(int code, int listCode) const {
    if (code == listCode) TellList({});
  }

  // An owned reply that tells the host nothing: the reply slot hears that it arrived.
  static void ReplyArrived() { VQMgrMsg::GetInstance()->SetReply(true, true); }

  // The replies of a list/add/update/delete kind: the list (rows `row` of the top-level
  // `list`) to the list callback, the id of the add's own record to the add, the updated record
  // to the record callback, the delete to the reply slot. Other codes do nothing.
  void OnListAddUpdateDeleteReply(int code, const TiXmlDocument& doc, const ListAddUpdateDeleteCodes& codes,
                                  const char* list, const char* row = nullptr) {
    if (code == codes.list) {
      TellList(ReadList(doc, list, row));
    } else if (code == codes.add) {
      KeepAddedId(doc);
    } else if (code == codes.update) {
      TellRecordIn(doc);
    } else if (code == codes.remove) {
      ReplyArrived();
    }
  }

 private:
  // Reads the record of the add's reply into `added` and hands its id to the add; false
  // when the reply carries none.
  bool ReadAdded(const TiXmlDocument& doc, Owned& added) {
    const bool carried = xml::ReadRecordDocument(doc, record_.element, added);
    VQMgrMsg::GetInstance()->SetReplyId(carried ? static_cast<int>(added->id) : 0);
    return carried;
  }

  const xml::RecordDesc& record_;
  xml::RecordStorage<Record> listStorage_;  // run thread only
  VQCallbackSlot<ListCallback> list_{nullptr};
  VQCallbackSlot<RecordCallback> one_{nullptr};
};
